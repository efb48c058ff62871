#include "game/game_world.h"

#include "field_fixture.h"
#include "game/frame_loop.h"
#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <sstream>

namespace {
using GameWorld = FieldTest;

TEST_F(GameWorld, FieldHoldsFortyEightObjectsInTheirFixedOrder) {
    ASSERT_EQ(gameObjects.size(), 48u);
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
    for (const auto& entry : gameObjects) {
        ASSERT_NE(entry->rigidBody, nullptr) << entry->name;
        EXPECT_EQ(entry->rigidBody->getUserPointer(), entry.get()) << entry->name;
    }
    EXPECT_EQ(bodiesInWorld(), 48);
    ASSERT_EQ(enemyControllers.size(), kTacklerCount);
    for (const auto& controller : enemyControllers) {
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
    while (std::getline(output, text)) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) {
            continue;
        }
        ASSERT_LT(i, kTacklerCount);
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
    resetPseudoRandom();
    std::mt19937 generator(kFixedSeeds.tacklers);
    std::uniform_int_distribution<int> jitter(-3, 3);
    int shiftedRows = 0;
    for (int b = 0; b < 40; b += 8) {
        int gap = 0;
        for (int a = 0; a < 8; ++a) {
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

TEST_F(GameWorld, TransformSyncMovesTheEndzoneToItsBody) {
    EXPECT_EQ(endzone().position, glm::vec3(0.0f));
    advancePhysics(1.0f / 60.0f);
    EXPECT_EQ(endzone().position, glm::vec3(0.0f, 0.0f, -110.0f));
}

TEST_F(GameWorld, RunnerStaysUprightWhateverHitsIt) {
    moveBody(tackler(0), 0.3f, -0.5f, -1.0f);
    tackler(0).rigidBody->setLinearVelocity(btVector3(0, 0, 20));
    player().rigidBody->applyTorqueImpulse(btVector3(500, 0, 500));
    OutputCapture capture;
    for (int frame = 0; frame < 30; ++frame) {
        advancePhysics(1.0f / 60.0f);
    }
    capture.finish();
    EXPECT_TRUE(playerTackled) << "the tackler did not reach the runner";
    const glm::quat rotation = player().rotation;
    EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f);
}
}  // namespace
