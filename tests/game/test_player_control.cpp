#include "game/player_control.h"

#include "field_fixture.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

namespace {
constexpr float kDelta = 0.1f;

PlayerKeys keysWith(bool PlayerKeys::*key) {
    PlayerKeys keys;
    keys.*key = true;
    return keys;
}

RunnerControl withTrucks(int moves) {
    RunnerControl control;
    control.truckMoves = moves;
    return control;
}

void expectVelocity(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(NextRunnerControl, WithoutKeysTheVelocityIsDampedOncePerFrame) {
    RunnerControl control;
    control.velocity = glm::vec3(10, 0, -10);
    expectVelocity(nextRunnerControl(control, {}, kDelta).control.velocity, glm::vec3(8, 0, -8));
}

TEST(NextRunnerControl, EachKeyAddsItsAccelerationAfterDamping) {
    const struct {
        bool PlayerKeys::*key;
        glm::vec3 change;
    } cases[] = {
        {&PlayerKeys::left, {-15, 0, 0}}, {&PlayerKeys::right, {15, 0, 0}}, {&PlayerKeys::back, {0, 0, 15}},
        {&PlayerKeys::forward, {0, 0, -15}}, {&PlayerKeys::up, {0, 15, 0}}, {&PlayerKeys::down, {0, -15, 0}},
    };
    for (const auto& c : cases) {
        RunnerControl control;
        control.velocity = glm::vec3(5, 5, 5);
        expectVelocity(nextRunnerControl(control, keysWith(c.key), kDelta).control.velocity, glm::vec3(4) + c.change);
    }
    PlayerKeys both;
    both.left = both.right = true;
    RunnerControl control;
    control.velocity = glm::vec3(5, 0, 0);
    expectVelocity(nextRunnerControl(control, both, kDelta).control.velocity, glm::vec3(4, 0, 0));
}

// Damping once per frame gives a top speed of 150 * dt / 0.2 with W held.
TEST(NextRunnerControl, TopSpeedGrowsWithTheFrameTime) {
    for (float delta : {1.0f / 30.0f, 1.0f / 144.0f}) {
        RunnerControl control;
        for (int frame = 0; frame < 200; ++frame) {
            control = nextRunnerControl(control, keysWith(&PlayerKeys::forward), delta).control;
        }
        EXPECT_NEAR(control.velocity.z, -750.0f * delta, 1e-3f);
    }
}

TEST(NextRunnerControl, TruckKeyWithoutMovesDoesNothing) {
    const RunnerControlStep step = nextRunnerControl(withTrucks(0), keysWith(&PlayerKeys::truck), kDelta);
    EXPECT_FALSE(step.burstStarted);
    EXPECT_EQ(step.control.burstTimer, 0.0f);
    EXPECT_EQ(step.control.velocity, glm::vec3(0.0f));
    EXPECT_TRUE(step.control.truckKeyWasDown);
}

TEST(NextRunnerControl, BurstPushesTowardsTheEndzoneAndSuspendsDamping) {
    RunnerControl control = withTrucks(1);
    control.velocity = glm::vec3(0, 0, -10);
    RunnerControlStep step = nextRunnerControl(control, keysWith(&PlayerKeys::truck), kDelta);
    EXPECT_TRUE(step.burstStarted);
    EXPECT_EQ(step.control.truckMoves, 0);
    EXPECT_FLOAT_EQ(step.control.burstTimer, 0.3f);
    expectVelocity(step.control.velocity, glm::vec3(0, 0, -8 - 150));
    step = nextRunnerControl(step.control, {}, kDelta);
    expectVelocity(step.control.velocity, glm::vec3(0, 0, -158));
    EXPECT_FLOAT_EQ(step.control.burstTimer, 0.2f);
}

TEST(NextRunnerControl, HoldingTheTruckKeyUsesOneMoveAndPressingAgainUsesTheNext) {
    RunnerControl control = withTrucks(2);
    int bursts = 0;
    for (int frame = 0; frame < 20; ++frame) {
        const RunnerControlStep step = nextRunnerControl(control, keysWith(&PlayerKeys::truck), kDelta);
        bursts += step.burstStarted;
        control = step.control;
    }
    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(control.truckMoves, 1);
    control = nextRunnerControl(control, {}, kDelta).control;
    EXPECT_TRUE(nextRunnerControl(control, keysWith(&PlayerKeys::truck), kDelta).burstStarted);
}

TEST(NextRunnerControl, FreshPressDuringABurstStartsANewOne) {
    RunnerControl control = withTrucks(2);
    control = nextRunnerControl(control, keysWith(&PlayerKeys::truck), kDelta).control;
    control = nextRunnerControl(control, {}, kDelta).control;
    ASSERT_GT(control.burstTimer, 0.0f);
    const RunnerControlStep step = nextRunnerControl(control, keysWith(&PlayerKeys::truck), kDelta);
    EXPECT_TRUE(step.burstStarted);
    EXPECT_FLOAT_EQ(step.control.burstTimer, 0.3f);
    EXPECT_EQ(step.control.truckMoves, 0);
}

using ApplyPlayerControl = FieldTest;

TEST_F(ApplyPlayerControl, SetsTheRunnerBodyAndReturnsItsPositionBeforeTheChange) {
    moveBody(player(), 1.0f, 0.2f, -3.0f);
    player().rigidBody->setLinearVelocity(btVector3(10, 0, -10));
    const glm::vec3 position = applyPlayerControl(kDelta, keysWith(&PlayerKeys::right));
    EXPECT_EQ(position, glm::vec3(1.0f, 0.2f, -3.0f));
    const btVector3 velocity = player().rigidBody->getLinearVelocity();
    expectVelocity(glm::vec3(velocity.x(), velocity.y(), velocity.z()), glm::vec3(23, 0, -8));
}

TEST_F(ApplyPlayerControl, BurstSpendsAGlobalTruckMoveAndSaysSo) {
    truckMoves = 2;
    OutputCapture capture;
    applyPlayerControl(kDelta, keysWith(&PlayerKeys::truck));
    applyPlayerControl(kDelta, keysWith(&PlayerKeys::truck));
    EXPECT_EQ(capture.finish(), "Truck burst used! Remaining trucks: 1\n");
    EXPECT_EQ(truckMoves, 1);
    EXPECT_TRUE(truckKeyWasDown);
    EXPECT_FLOAT_EQ(burstTimer, 0.2f);
}
}  // namespace
