/*
 * Checks how the field is filled at the start and refilled for each new play. Expected positions
 * are not stored as numbers: the tests replay the same seeds through their own std::mt19937 and
 * the game's own fixed sequence, so they must draw in the same order as the game does. The
 * GameWorld tests look at the field the fixture has built, while the NewPlay tests change or
 * finish a play first and then call startNewPlay. Tests that bring their own script take the
 * session down before they swap the folder.
 */
#include "game/game_world.h"

#include "enemy/script_folder.h"
#include "field_fixture.h"
#include "game/frame_loop.h"
#include "game/player_control.h"
#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

namespace {
using GameWorld = FieldTest;

TEST_F(GameWorld, FieldHoldsFortyEightObjectsInTheirFixedOrder) {
    ASSERT_EQ(field().gameObjects.size(), 48u);
    // Ids are not unique across types: the power-up at index 42 has id 2, as has the tackler at
    // index 2. An id identifies an object only together with its type, whereas the index is enough
    // by itself.
    const struct {
        std::size_t index;
        int id;
        const char* name;
        ObjectType type;
    } cases[] = {
        {0, 0, "Ground", ObjectType::Ground},          {1, 1, "Player", ObjectType::Player},
        {2, 2, "Enemy_0.000000", ObjectType::Enemy},   {41, 41, "Enemy_39.000000", ObjectType::Enemy},
        {42, 2, "PowerUp_0", ObjectType::PowerUp},     {46, 6, "PowerUp_4", ObjectType::PowerUp},
        {47, 999, "Endzone", ObjectType::Endzone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(object(c.index).id, c.id) << c.index;
        EXPECT_EQ(object(c.index).name, c.name) << c.index;
        EXPECT_EQ(object(c.index).type, c.type) << c.index;
    }
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        EXPECT_EQ(tackler(i).id, static_cast<int>(i) + 2);
        EXPECT_EQ(tackler(i).type, ObjectType::Enemy);
    }
    for (const auto& entry : field().gameObjects) {
        ASSERT_NE(entry->rigidBody, nullptr) << entry->name;
        // The user pointer leads from a Bullet body back to its game object, so it has to hold the
        // address of the object that owns the body.
        EXPECT_EQ(entry->rigidBody->getUserPointer(), entry.get()) << entry->name;
    }
    EXPECT_EQ(bodiesInWorld(), 48);
    ASSERT_EQ(enemyControllers().size(), kTacklerCount);
    for (const auto& controller : enemyControllers()) {
        EXPECT_TRUE(controller->scriptLoaded);
    }
}

TEST_F(GameWorld, EveryTacklerIsLoggedWhereItStandsInFiveRowsOfEight) {
    const std::regex cwdLine("^cwd: \\)\".*\"$", std::regex::multiline);
    EXPECT_EQ(std::distance(std::sregex_iterator(creationOutput.begin(), creationOutput.end(), cwdLine),
                            std::sregex_iterator()),
              40);
    const std::regex line(logLinePattern(
        "LOG", "Creating enemy at position: (-?[0-9]+\\.[0-9]{6}), -1\\.000000, (-[0-9]+\\.000000)", "Main"));
    std::istringstream output(creationOutput);
    std::string text;
    std::size_t i = 0;
    // Other lines, such as the cwd ones, are skipped, so i counts creation lines only and the n-th
    // of them has to describe the n-th tackler.
    while (std::getline(output, text)) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) {
            continue;
        }
        ASSERT_LT(i, kTacklerCount);
        // The integer division gives the row: tackler 17 is in row 17 / 8 = 2, at z = -10 - 40 =
        // -50.
        const float rowZ = -10.0f - 20.0f * static_cast<float>(i / 8);
        EXPECT_FLOAT_EQ(std::stof(match[2]), rowZ) << i;
        EXPECT_FLOAT_EQ(std::stof(match[1]), tackler(i).position.x) << i;
        EXPECT_FLOAT_EQ(tackler(i).position.z, rowZ) << i;
        ++i;
    }
    EXPECT_EQ(i, kTacklerCount);
}

// Within a row, x = jitter + 2a - 10, plus 2 from the first place a whose fixed-sequence draw
// (mod 4, plus 1) equals a; the jitter comes from the tackler seed.
TEST_F(GameWorld, RowsShiftFromTheFirstDrawThatMatchesTheTacklersPlace) {
    // Starts the fixed sequence over, as buildField did just before it placed the tacklers. The
    // distribution is replayed rather than written out as numbers because its mapping differs
    // between standard libraries.
    resetPseudoRandom();
    std::mt19937 generator(kFixedSeeds.tacklers);
    std::uniform_int_distribution<int> jitter(-3, 3);
    int shiftedRows = 0;
    for (int b = 0; b < 40; b += 8) {
        int gap = 0;
        for (int a = 0; a < 8; ++a) {
            // One number is drawn for every place, even after a match, or the later rows would
            // fall out of step. The result lies between 1 and 4 for a non-negative draw, so a draw
            // of 5 matches place 2. From there gap stays 2 to the end of the row: place 2 stands
            // at jitter - 4 and place 3 at its own jitter - 2.
            if (nextPseudoRandom() % 4 + 1 == a) {
                gap = 2;
            }
            const int expectedX = jitter(generator) + 2 * a + gap - 10;
            EXPECT_FLOAT_EQ(tackler(static_cast<std::size_t>(a + b)).position.x, static_cast<float>(expectedX))
                << "row " << b / 8 << " place " << a;
        }
        shiftedRows += gap != 0;
    }
    // The fixed sequence shifts some rows and not others, so both branches are exercised.
    EXPECT_GT(shiftedRows, 0);
    EXPECT_LT(shiftedRows, 5);
}

TEST_F(GameWorld, PowerUpsHangAtFixedDepthsOnWholeNumbersAcrossTheMiddle) {
    // The spacing is 13.5, so power-up 3 hangs at -10 - 40.5 = -50.5. Multiples of a half are
    // exact in a float, which is why plain equality will do.
    const float depths[] = {-10.0f, -23.5f, -37.0f, -50.5f, -64.0f};
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        const glm::vec3 position = powerUp(k).position;
        EXPECT_EQ(position.z, depths[k]);
        EXPECT_EQ(position.y, -1.0f);
        EXPECT_EQ(position.x, std::round(position.x));
        EXPECT_GE(position.x, -5.0f);
        EXPECT_LE(position.x, 5.0f);
        EXPECT_TRUE(powerUp(k).rigidBody->isStaticObject());
    }
}

// Relies on the power-ups following the tacklers directly in the object list, indices 2 to 46. It
// returns copies, so the positions outlive the session they came from and can be compared with
// those of the next field.
std::vector<glm::vec3> placedPositions(const GameField& field) {
    std::vector<glm::vec3> positions;
    for (std::size_t index = kFirstTacklerIndex; index < kFirstPowerUpIndex + kPowerUpCount; ++index) {
        positions.push_back(field.gameObjects[index]->position);
    }
    return positions;
}

// One number stands for both generators: the same number places tacklers and power-ups alike, another
// number elsewhere.
TEST_F(GameWorld, SeedFromOneNumberPlacesTacklersAndPowerUpsTheSameEveryTime) {
    const auto placedFrom = [this](std::uint32_t seed) {
        TearDown();
        buildField(placementSeedsFrom(seed));
        return placedPositions(field());
    };
    const std::vector<glm::vec3> first = placedFrom(31);
    EXPECT_EQ(placedFrom(31), first);
    EXPECT_NE(placedFrom(32), first);
    const PlacementSeeds seeds = placementSeedsFrom(31);
    // With equal seeds both generators would yield the same raw numbers, and the power-ups would
    // follow the tacklers' jitter.
    EXPECT_NE(seeds.tacklers, seeds.powerUps);
}

TEST_F(GameWorld, TransformSyncMovesTheEndzoneToItsBody) {
    // The object's own position is still zero after the build, although its body already stands at
    // z = -110. It is filled in by advancePhysics, so a test that needs the end zone's position
    // has to run a frame first.
    EXPECT_EQ(endzone().position, glm::vec3(0.0f));
    advancePhysics(game(), 1.0f / 60.0f);
    EXPECT_EQ(endzone().position, glm::vec3(0.0f, 0.0f, -110.0f));
}

TEST_F(GameWorld, RunnerStaysUprightWhateverHitsIt) {
    // One unit away and coming at 20 units/s, the tackler reaches the runner within a few frames.
    // The torque about x and z would tip over a body that is free to turn.
    moveBody(tackler(0), 0.3f, -0.5f, -1.0f);
    tackler(0).rigidBody->setLinearVelocity(btVector3(0, 0, 20));
    player().rigidBody->applyTorqueImpulse(btVector3(500, 0, 500));
    OutputCapture capture;
    for (int frame = 0; frame < 30; ++frame) {
        advancePhysics(game(), 1.0f / 60.0f);
    }
    capture.finish();
    EXPECT_TRUE(play().playerTackled) << "the tackler did not reach the runner";
    const glm::quat rotation = player().rotation;
    // A quaternion and its negative are the same rotation, so w may be 1 or -1 for an upright
    // runner.
    EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f);
}

// The multiline flag lets ^ and $ match at each line, so a pattern can pin down a whole line in
// the middle of the output.
int countLines(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern, std::regex::multiline);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

class NewPlay : public FieldTest {
protected:
    // A play that ended in a tackle after a pickup and a burst.
    void playUntilTackled() {
        // The truck key needs a move to spend, so one is granted first.
        play().truckMoves = 1;
        PlayerKeys keys;
        keys.truck = true;
        applyPlayerControl(play(), events(), player(), 1.0f / 60.0f, keys);
        // A running burst makes the runner immune, and the tackle set up below would not count.
        play().burstTimer = 0.0f;
        moveBody(tackler(0), player().position.x, -0.9f, -0.2f);
        // Does by hand what a pickup does, noting the id and taking the body out of the world. The
        // new play then has a body to bring back, which the count of 48 checks later.
        play().collectedPowerUps.insert(powerUp(1).id);
        field().physicsWorld->removeBody(powerUp(1).rigidBody);
        for (int frame = 0; frame < 5; ++frame) {
            advancePhysics(game(), 1.0f / 60.0f);
        }
    }
};

TEST_F(NewPlay, PutsTheRunnerBackAtTheStartAtRestAndClearsThePlay) {
    OutputCapture capture;
    playUntilTackled();
    ASSERT_TRUE(play().playerTackled);
    player().rigidBody->setLinearVelocity(btVector3(4, 1, -6));
    play().paused = true;
    // Drops the events of the old play so that the single event expected below can only come from
    // startNewPlay.
    events().clear();
    startNewPlay(game());
    const std::string output = capture.finish();

    EXPECT_EQ(countLines(output, "^" + literalLogLine("LOG", "New play", "Main") + "$"), 1);
    // Forty creation lines and forty cwd lines show that the new play creates every tackler again
    // instead of moving the old ones.
    EXPECT_EQ(countLines(output, "^LOG:     Creating enemy at position: "), 40);
    EXPECT_EQ(countLines(output, "^cwd: "), 40);
    EXPECT_LT(output.find("New play"), output.find("Creating enemy"));
    EXPECT_FALSE(play().playerTackled || play().touchdownReached || play().paused);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, GameEventKind::NewPlay);
    EXPECT_EQ(events()[0].position, glm::vec3(0.0f));
    EXPECT_EQ(play().firstOutcome, Outcome::None);
    EXPECT_EQ(play().truckMoves, 0);
    EXPECT_EQ(play().burstTimer, 0.0f);
    EXPECT_TRUE(play().collectedPowerUps.empty());
    EXPECT_EQ(bodiesInWorld(), 48);
    btTransform transform;
    // The motion state holds a transform of its own beside the body's, so it has to be put back as
    // well.
    player().rigidBody->getMotionState()->getWorldTransform(transform);
    EXPECT_EQ(transform.getOrigin(), btVector3(0, 0, 0));
    EXPECT_EQ(player().rigidBody->getLinearVelocity(), btVector3(0, 0, 0));
    // The contact of the tackle is gone with the old play, even in a frame too short for a sub-step.
    OutputCapture shortFrameCapture;
    advancePhysics(game(), 1.0f / 240.0f);
    EXPECT_EQ(shortFrameCapture.finish(), "");
    EXPECT_FALSE(play().playerTackled);
}

// The generators go on from where the first play left them, so a run from the same seeds places every
// play alike, and each play differently from the one before.
TEST_F(NewPlay, PlacesTacklersAndPowerUpsAfreshFromTheGeneratorsThatGoOn) {
    // Both generators and their distributions live outside the lambda and are captured by
    // reference. The second check therefore goes on where the first one stopped, just as the
    // game's generators should.
    std::mt19937 tacklerGenerator(kFixedSeeds.tacklers);
    std::mt19937 powerUpGenerator(kFixedSeeds.powerUps);
    std::uniform_int_distribution<int> jitter(-3, 3);
    std::uniform_int_distribution<int> across(-5, 5);
    // The fixed sequence is the game's own generator: it is replayed from the start up to where the play began.
    const auto expectPlacement = [&](const char* play, int drawsBefore) {
        resetPseudoRandom();
        for (int draw = 0; draw < drawsBefore; ++draw) {
            nextPseudoRandom();
        }
        for (int b = 0; b < 40; b += 8) {
            int gap = 0;
            for (int a = 0; a < 8; ++a) {
                if (nextPseudoRandom() % 4 + 1 == a) {
                    gap = 2;
                }
                const auto i = static_cast<std::size_t>(a + b);
                EXPECT_FLOAT_EQ(tackler(i).position.x, static_cast<float>(jitter(tacklerGenerator) + 2 * a + gap - 10))
                    << play << " play, tackler " << i;
                EXPECT_FLOAT_EQ(tackler(i).position.z, -10.0f - 2.5f * static_cast<float>(b)) << play << " play";
                // The controller keeps its own copy of the position, which has to agree with the
                // object's or the script would start from the wrong place.
                EXPECT_FLOAT_EQ(enemyControllers()[i]->x, tackler(i).position.x);
            }
        }
        for (std::size_t k = 0; k < kPowerUpCount; ++k) {
            EXPECT_EQ(powerUp(k).position.x, static_cast<float>(across(powerUpGenerator))) << play << " play, power-up " << k;
        }
    };
    // This check also resets the game's shared sequence and draws 40 numbers from it, which leaves
    // it where the first placement left it. startNewPlay below goes on from there, so a change in
    // the number of draws here would shift the second play.
    expectPlacement("first", 0);
    std::vector<float> firstPlay;
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        firstPlay.push_back(tackler(i).position.x);
    }
    OutputCapture capture;
    startNewPlay(game());
    capture.finish();
    // The first play used 40 numbers of the fixed sequence, one for each tackler, so the second
    // begins with the 41st.
    expectPlacement("second", 40);
    int moved = 0;
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        // The jitter has only seven values, so some tacklers land on the same x again by chance;
        // the test asks for more than 10 of the 40 to differ, not for all.
        moved += tackler(i).position.x != firstPlay[i];
        const btVector3 origin = tackler(i).rigidBody->getWorldTransform().getOrigin();
        EXPECT_NEAR(origin.x(), tackler(i).position.x, 1e-3f);
    }
    EXPECT_GT(moved, 10);
}

// Every tackler gets a new Lua state: a script global counting Init_enemy calls starts over.
TEST_F(NewPlay, GivesEveryTacklerAFreshScriptWhoseInitRunsAgain) {
    // SetUp has already built a field with the game's own script; that session goes before the
    // folder is swapped.
    TearDown();
    std::optional<ScriptFolder> folder;
    folder.emplace("inits = 0\nfunction Init_enemy(x, z) inits = inits + 1; set_enemy_position(inits, z) end\n");
    buildField();
    OutputCapture capture;
    startNewPlay(game());
    startNewPlay(game());
    capture.finish();
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        // The field was set up three times, once by buildField and twice by startNewPlay. A Lua
        // state kept from play to play would have counted to 3.
        EXPECT_EQ(enemyControllers()[i]->velocityX, 1.0f) << i;
        EXPECT_EQ(enemyControllers()[i]->velocityZ, tackler(i).position.z) << i;
    }
    // The session goes before the folder, and the field is built again only after the folder is
    // gone, so the test ends with a field as SetUp made it.
    TearDown();
    folder.reset();
    buildField();
}

// The script is read again for every play; an Init_enemy that fails then ends the game as at start-up.
TEST_F(NewPlay, FailingInitEndsTheGameAsAtStartUp) {
    TearDown();
    std::optional<ScriptFolder> folder;
    folder.emplace("function Init_enemy(x, z) end\n");
    buildField();
    // The working script is replaced only after the first build, so the failure can come from the
    // new play alone. The temporary stream closes at the end of this statement, and the text is on
    // disk before startNewPlay reads it.
    std::ofstream(folder->rootPath() / "scripts" / "enemy_control.lua") << "function Init_enemy(x, z) error('no start') end\n";
    OutputCapture capture;
    EXPECT_THROW(startNewPlay(game()), LuaError);
    capture.finish();
    TearDown();
    folder.reset();
    buildField();
}

// A power-up picked up in one play hangs on the field again in the next and can be picked up again.
TEST_F(NewPlay, BringsThePowerUpsBack) {
    OutputCapture capture;
    // A copy, since startNewPlay hangs the power-up in a new place, which is read again below.
    const glm::vec3 first = powerUp(2).position;
    moveBody(player(), first.x, 0.2f, first.z);
    advancePhysics(game(), 1.0f / 60.0f);
    ASSERT_EQ(play().truckMoves, 1);
    startNewPlay(game());
    const glm::vec3 again = powerUp(2).position;
    moveBody(player(), again.x, 0.2f, again.z);
    advancePhysics(game(), 1.0f / 60.0f);
    const std::string output = capture.finish();
    // The count is 1 and not 2 because the new play set it back to zero before the second pickup.
    EXPECT_EQ(play().truckMoves, 1);
    EXPECT_EQ(countLines(output, "^Power-up collected! Truck moves: 1$"), 2);
    // One body short of 48: the first pickup's was put back, and only the second one's is out.
    EXPECT_EQ(bodiesInWorld(), 47);
}
}  // namespace
