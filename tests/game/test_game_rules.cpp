#include "game/game_rules.h"

#include "field_fixture.h"
#include "game/frame_loop.h"
#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {
using testing::MatchesRegex;
using GameRules = FieldTest;

int countMatches(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

// Runs the handler for the pair in both orders and returns what it wrote to standard output.
std::string collideBothWays(GameObject& a, GameObject& b) {
    OutputCapture capture;
    handleCollision(&a, &b);
    handleCollision(&b, &a);
    return capture.finish();
}

TEST_F(GameRules, RunnerInTheEndzoneScoresATouchdownInEitherOrder) {
    EXPECT_THAT(collideBothWays(player(), endzone()),
                MatchesRegex("(" + literalLogLine("LOG", "You Reached the Endzone!", "Main") + "\n){2}"));
    EXPECT_TRUE(touchdownReached);
    EXPECT_FALSE(playerTackled);
}

TEST_F(GameRules, TacklerTouchingTheRunnerEndsTheRunInEitherOrder) {
    EXPECT_THAT(collideBothWays(tackler(7), player()),
                MatchesRegex("(" + literalLogLine("LOG", "GAME OVER", "Main") + "\n){2}"));
    EXPECT_TRUE(playerTackled);
}

TEST_F(GameRules, BurstMakesThePlayerImmune) {
    burstTimer = 0.01f;
    EXPECT_EQ(collideBothWays(player(), tackler(0)), "");
    EXPECT_FALSE(playerTackled);
    burstTimer = 0.0f;
    collideBothWays(player(), tackler(0));
    EXPECT_TRUE(playerTackled);
}

TEST_F(GameRules, TouchdownAfterATackleStillCounts) {
    collideBothWays(player(), tackler(0));
    collideBothWays(endzone(), player());
    EXPECT_TRUE(playerTackled);
    EXPECT_TRUE(touchdownReached);
}

TEST_F(GameRules, EachPowerUpGrantsOneTruckMoveAndLeavesTheWorld) {
    std::string output = collideBothWays(powerUp(2), player());
    output += collideBothWays(player(), powerUp(2));
    EXPECT_EQ(output, "Power-up collected! Truck moves: 1\n");
    EXPECT_EQ(collideBothWays(player(), powerUp(4)), "Power-up collected! Truck moves: 2\n");
    EXPECT_EQ(truckMoves, 2);
    EXPECT_EQ(collectedPowerUps, (std::set<int>{powerUp(2).id, powerUp(4).id}));
    EXPECT_EQ(bodiesInWorld(), 46);
    EXPECT_NE(powerUp(2).rigidBody, nullptr);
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
        handleCollision(c.a, c.b);
        handleCollision(c.b, c.a);
        EXPECT_EQ(capture.finish(), "");
    }
    EXPECT_FALSE(touchdownReached);
    EXPECT_FALSE(playerTackled);
    EXPECT_EQ(truckMoves, 0);
    EXPECT_EQ(bodiesInWorld(), 48);
}

// The pickup removes a body while the physics world is reporting the contacts of that frame.
TEST_F(GameRules, RunnerThroughAPowerUpPicksItUpOnceAcrossFrames) {
    const glm::vec3 target = powerUp(1).position;
    moveBody(player(), target.x, 0.2f, target.z);
    OutputCapture capture;
    for (int frame = 0; frame < 5; ++frame) {
        advancePhysics(1.0f / 60.0f);
    }
    EXPECT_EQ(capture.finish(), "Power-up collected! Truck moves: 1\n");
    EXPECT_EQ(bodiesInWorld(), 47);
}

TEST_F(GameRules, TacklerRunningThroughAPowerUpLeavesItInPlace) {
    const glm::vec3 target = powerUp(0).position;
    moveBody(tackler(3), target.x + 0.3f, target.y, target.z);
    OutputCapture capture;
    for (int frame = 0; frame < 5; ++frame) {
        advancePhysics(1.0f / 60.0f);
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(bodiesInWorld(), 48);
    EXPECT_EQ(powerUp(0).position, target);
}

TEST_F(GameRules, EndzoneLetsTheRunnerInAndKeepsReportingTheTouchdown) {
    moveBody(player(), 0.0f, 0.2f, -105.0f);
    player().rigidBody->setLinearVelocity(btVector3(0, 0, -3));
    advancePhysics(1.0f / 60.0f);
    OutputCapture capture;
    for (int frame = 0; frame < 10; ++frame) {
        advancePhysics(1.0f / 60.0f);
    }
    const std::string output = capture.finish();
    EXPECT_GE(countMatches(output, "You Reached the Endzone!"), 20);
    EXPECT_LT(player().position.z, -105.3f);
    EXPECT_TRUE(touchdownReached);
}

TEST_F(GameRules, RunnerStandingOnTheGroundTriggersNothing) {
    OutputCapture capture;
    for (int frame = 0; frame < 30; ++frame) {
        advancePhysics(1.0f / 60.0f);
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(touchdownReached);
    EXPECT_FALSE(playerTackled);
}
}  // namespace
