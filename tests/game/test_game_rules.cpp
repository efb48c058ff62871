#include "game/game_rules.h"

#include "field_fixture.h"
#include "game/frame_loop.h"
#include "game/player_control.h"
#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {
using testing::MatchesRegex;
class GameRules : public FieldTest {
protected:
    // Runs the handler for the pair in both orders and returns what it wrote to standard output.
    std::string collideBothWays(GameObject& a, GameObject& b) {
        OutputCapture capture;
        handleCollision(play(), events(), &world(), &a, &b);
        handleCollision(play(), events(), &world(), &b, &a);
        return capture.finish();
    }
};

int countMatches(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

// Each order on its own scores, and the lines are written for the first report only: the touchdown with the
// play clock beside it.
TEST_F(GameRules, RunnerInTheEndzoneScoresATouchdownOnceInEitherOrder) {
    for (bool runnerFirst : {true, false}) {
        play() = PlayState{};
        play().clockSeconds = 12.34f;
        OutputCapture capture;
        for (int report = 0; report < 3; ++report) {
            runnerFirst ? handleCollision(play(), events(), &world(), &player(), &endzone()) : handleCollision(play(), events(), &world(), &endzone(), &player());
        }
        EXPECT_THAT(capture.finish(), MatchesRegex(literalLogLine("LOG", "You Reached the Endzone!", "Main") + "\n" +
                                                   literalLogLine("LOG", "Touchdown in 12.34 s", "Main") + "\n"));
        EXPECT_TRUE(play().touchdownReached);
        EXPECT_FALSE(play().playerTackled);
        EXPECT_EQ(play().firstOutcome, Outcome::Touchdown);
    }
}

// The tackle is written with the yard line the runner was brought down at.
TEST_F(GameRules, TacklerTouchingTheRunnerEndsTheRunOnceInEitherOrder) {
    player().position = glm::vec3(2.0f, 0.0f, -34.6f);
    for (bool runnerFirst : {true, false}) {
        play() = PlayState{};
        OutputCapture capture;
        for (int report = 0; report < 3; ++report) {
            runnerFirst ? handleCollision(play(), events(), &world(), &player(), &tackler(7)) : handleCollision(play(), events(), &world(), &tackler(7), &player());
        }
        EXPECT_THAT(capture.finish(), MatchesRegex(literalLogLine("LOG", "GAME OVER", "Main") + "\n" +
                                                   literalLogLine("LOG", "Tackled at the 34 yard line", "Main") + "\n"));
        EXPECT_TRUE(play().playerTackled);
        EXPECT_EQ(play().firstOutcome, Outcome::Tackle);
    }
}

TEST_F(GameRules, BurstMakesThePlayerImmune) {
    play().burstTimer = 0.01f;
    EXPECT_EQ(collideBothWays(player(), tackler(0)), "");
    EXPECT_FALSE(play().playerTackled);
    play().burstTimer = 0.0f;
    collideBothWays(player(), tackler(0));
    EXPECT_TRUE(play().playerTackled);
}

// Both outcomes are written, once each, but the banner belongs to the one that came first.
TEST_F(GameRules, SecondOutcomeIsWrittenOnceAndTheFirstOneKeepsTheBanner) {
    const struct {
        bool tackleFirst;
        Outcome first;
    } cases[] = {{true, Outcome::Tackle}, {false, Outcome::Touchdown}};
    for (const auto& c : cases) {
        play() = PlayState{};
        std::string output;
        for (int frame = 0; frame < 3; ++frame) {
            output += c.tackleFirst ? collideBothWays(player(), tackler(0)) : collideBothWays(endzone(), player());
        }
        for (int frame = 0; frame < 3; ++frame) {
            output += c.tackleFirst ? collideBothWays(endzone(), player()) : collideBothWays(player(), tackler(0));
        }
        EXPECT_TRUE(play().playerTackled);
        EXPECT_TRUE(play().touchdownReached);
        EXPECT_EQ(play().firstOutcome, c.first);
        EXPECT_EQ(countMatches(output, "GAME OVER"), 1);
        EXPECT_EQ(countMatches(output, "You Reached the Endzone!"), 1);
        EXPECT_EQ(countMatches(output, "Touchdown in |Tackled at the "), 1) << "only the first outcome is scored";
        EXPECT_LT(output.find(c.tackleFirst ? "GAME OVER" : "You Reached"),
                  output.find(c.tackleFirst ? "You Reached" : "GAME OVER"));
    }
}

TEST_F(GameRules, EachPowerUpGrantsOneTruckMoveAndLeavesTheWorld) {
    std::string output = collideBothWays(powerUp(2), player());
    output += collideBothWays(player(), powerUp(2));
    EXPECT_EQ(output, "Power-up collected! Truck moves: 1\n");
    EXPECT_EQ(collideBothWays(player(), powerUp(4)), "Power-up collected! Truck moves: 2\n");
    EXPECT_EQ(play().truckMoves, 2);
    EXPECT_EQ(play().collectedPowerUps, (std::set<int>{powerUp(2).id, powerUp(4).id}));
    EXPECT_EQ(bodiesInWorld(), 46);
    EXPECT_NE(powerUp(2).rigidBody, nullptr);
}

// Every rule that acts reports one event, in the order of the contacts; repeated contacts report nothing more.
TEST_F(GameRules, EachRuleThatActsReportsOneEvent) {
    OutputCapture capture;
    collideBothWays(player(), powerUp(1));
    collideBothWays(player(), endzone());
    collideBothWays(tackler(3), player());
    collideBothWays(player(), powerUp(1));
    collideBothWays(player(), endzone());
    capture.finish();
    ASSERT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[0].kind, GameEventKind::PowerUpPickedUp);
    EXPECT_EQ(events()[0].position, powerUp(1).position);
    EXPECT_EQ(events()[0].truckMoves, 1);
    EXPECT_EQ(events()[1].kind, GameEventKind::Touchdown);
    EXPECT_EQ(events()[1].position, player().position);
    EXPECT_EQ(events()[2].kind, GameEventKind::Tackle);
}

TEST_F(GameRules, PairsWithoutARuleChangeNothing) {
    const struct {
        GameObject* a;
        GameObject* b;
    } cases[] = {
        {&tackler(0), &tackler(1)}, {&tackler(0), &powerUp(0)}, {&object(0), &player()},
        {&tackler(0), &endzone()},  {&player(), nullptr},       {nullptr, &endzone()},
    };
    for (const auto& c : cases) {
        OutputCapture capture;
        handleCollision(play(), events(), &world(), c.a, c.b);
        handleCollision(play(), events(), &world(), c.b, c.a);
        EXPECT_EQ(capture.finish(), "");
    }
    EXPECT_FALSE(play().touchdownReached);
    EXPECT_FALSE(play().playerTackled);
    EXPECT_EQ(play().truckMoves, 0);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(bodiesInWorld(), 48);
}

// The pickup removes a body while the physics world is reporting the contacts of that frame.
TEST_F(GameRules, RunnerThroughAPowerUpPicksItUpOnceAcrossFrames) {
    const glm::vec3 target = powerUp(1).position;
    moveBody(player(), target.x, 0.2f, target.z);
    OutputCapture capture;
    for (int frame = 0; frame < 5; ++frame) {
        advancePhysics(game(), 1.0f / 60.0f);
    }
    EXPECT_EQ(capture.finish(), "Power-up collected! Truck moves: 1\n");
    EXPECT_EQ(bodiesInWorld(), 47);
}

// At a walk the runner may end a sub-step a hair short of a power-up; he must still go on into it and pick
// it up rather than lean on it where no contact counts.
TEST_F(GameRules, RunnerWalkingIntoAPowerUpPicksItUpFromAnyDistance) {
    int missed = 0;
    for (int offset = 0; offset < 21; ++offset) {
        TearDown();
        buildField();
        const glm::vec3 target = powerUp(2).position;
        moveBody(player(), target.x, 0.2f, target.z + 2.0f + 0.01f * static_cast<float>(offset));
        OutputCapture capture;
        for (int frame = 0; frame < 60 && play().collectedPowerUps.empty(); ++frame) {
            player().rigidBody->setLinearVelocity(btVector3(0, 0, -kRunnerTopSpeed));
            advancePhysics(game(), 1.0f / 60.0f);
        }
        capture.finish();
        missed += play().collectedPowerUps.empty();
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(GameRules, TacklerRunningThroughAPowerUpLeavesItInPlace) {
    const glm::vec3 target = powerUp(0).position;
    moveBody(tackler(3), target.x + 0.3f, target.y, target.z);
    OutputCapture capture;
    for (int frame = 0; frame < 5; ++frame) {
        advancePhysics(game(), 1.0f / 60.0f);
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(bodiesInWorld(), 48);
    EXPECT_EQ(powerUp(0).position, target);
}

// The contact lasts and is reported many times a frame; the touchdown is written on its first frame only.
TEST_F(GameRules, EndzoneLetsTheRunnerInAndWritesTheTouchdownOnce) {
    moveBody(player(), 0.0f, 0.2f, -105.0f);
    player().rigidBody->setLinearVelocity(btVector3(0, 0, -3));
    OutputCapture capture;
    for (int frame = 0; frame < 11; ++frame) {
        advancePhysics(game(), 1.0f / 60.0f);
    }
    const std::string output = capture.finish();
    EXPECT_EQ(countMatches(output, "You Reached the Endzone!"), 1);
    EXPECT_LT(player().position.z, -105.3f);
    EXPECT_TRUE(play().touchdownReached);
}

// A frame runs one physics sub-step per 1/60 s (shorter ones for a fast runner), and contacts count
// after every sub-step: at any time step and any speed the runner reaches, he cannot get past a tackler
// or a power-up, nor into and out of the end zone, without the contact counting.
TEST_F(GameRules, FastRunnerCannotPassThroughAnythingInOneFrame) {
    enum class Target { Tackler, PowerUp, Endzone };
    const auto decided = [this](Target target) {
        return target == Target::Tackler ? play().playerTackled
               : target == Target::PowerUp ? !play().collectedPowerUps.empty()
                                           : play().touchdownReached;
    };
    for (float speed : {12.5f, 82.5f, 400.0f}) {
        for (float delta : {1.0f / 240.0f, 1.0f / 60.0f, 1.0f / 5.0f, 1.0f / 2.0f}) {
            for (Target target : {Target::Tackler, Target::PowerUp, Target::Endzone}) {
                TearDown();
                buildField();
                // Only the one thing to meet stays in the runner's lane: the front row and the first
                // power-up step far aside unless they are it.
                glm::vec3 start(20.0f, 0.2f, -90.0f);
                for (std::size_t i = 0; i < 8; ++i) {
                    if (target != Target::Tackler || i != 3) {
                        moveBody(tackler(i), 40.0f + 2.0f * static_cast<float>(i), -1.0f, -10.0f);
                    }
                }
                if (target != Target::PowerUp) {
                    moveBody(powerUp(0), 60.0f, -1.0f, -10.0f);
                }
                if (target != Target::Endzone) {
                    const glm::vec3 aim = target == Target::Tackler ? tackler(3).position : powerUp(0).position;
                    start = glm::vec3(aim.x, 0.2f, aim.z + 3.0f);
                }
                moveBody(player(), start.x, start.y, start.z);
                OutputCapture capture;
                for (float seconds = 0.0f; seconds < 40.0f / speed && !decided(target); seconds += delta) {
                    player().rigidBody->setLinearVelocity(btVector3(0, 0, -speed));
                    advancePhysics(game(), delta);
                }
                capture.finish();
                EXPECT_TRUE(decided(target)) << "target " << static_cast<int>(target) << " passed at " << speed
                                             << " units/s, time step " << delta;
            }
        }
    }
}

TEST_F(GameRules, RunnerStandingOnTheGroundTriggersNothing) {
    OutputCapture capture;
    for (int frame = 0; frame < 30; ++frame) {
        advancePhysics(game(), 1.0f / 60.0f);
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(play().touchdownReached);
    EXPECT_FALSE(play().playerTackled);
}
}  // namespace
