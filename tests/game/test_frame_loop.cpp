/*
 * Checks what happens in one frame: scripted tacklers and the runner move, the clock turns time
 * points into steps, and a frame is cut into physics sub-steps. The clock and sub-step tests feed
 * in literal times and need no field. The script tests start without one, because useScript has to
 * put the script folder in place before it builds the field.
 */
#include "game/frame_loop.h"

#include "enemy/script_folder.h"
#include "field_fixture.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {
// The field with every tackler running `script` in place of the game's own.
class FrameLoopWithScript : public FieldTest {
protected:
    void SetUp() override {}
    void useScript(const std::string& script) {
        folder.emplace(script);
        buildField();
    }
    // Undoes useScript in reverse: the session with its script controllers goes first, then the
    // folder they were loaded from.
    void TearDown() override {
        FieldTest::TearDown();
        folder.reset();
    }

    std::optional<ScriptFolder> folder;
};

TEST_F(FrameLoopWithScript, TacklerWithoutAScriptedVelocityStandsStillWhileGravityActs) {
    useScript("");
    moveBody(tackler(5), 0.0f, 5.0f, -40.0f);
    // This sideways push must be wiped out by the frame logic, while the fall must survive. Three
    // frames last 0.05 s, so a fall faster than 0.3 units/s takes an acceleration above 6
    // units/s².
    tackler(5).rigidBody->setLinearVelocity(btVector3(3, 0, 3));
    for (int frame = 0; frame < 3; ++frame) {
        advanceGameLogic(game(), 1.0f / 60.0f, {});
    }
    const btVector3 velocity = tackler(5).rigidBody->getLinearVelocity();
    EXPECT_EQ(velocity.x(), 0.0f);
    EXPECT_EQ(velocity.z(), 0.0f);
    EXPECT_LT(velocity.y(), -0.3f);
}

TEST_F(FrameLoopWithScript, ScriptSeesBothPositionsAndItsVelocityIsApplied) {
    // What the script passes to set_enemy_position ends up as the body's linear velocity, here the
    // offset to the runner. The exact match below holds only if the body does not move between the
    // script's call and the check.
    useScript("function Update_enemy(dt, px, pz, ex, ez) set_enemy_position(px - ex, pz - ez) end");
    advanceGameLogic(game(), 1.0f / 60.0f, {});
    for (std::size_t i : {0u, 17u, 39u}) {
        const btVector3 origin = tackler(i).rigidBody->getWorldTransform().getOrigin();
        const btVector3 velocity = tackler(i).rigidBody->getLinearVelocity();
        EXPECT_FLOAT_EQ(velocity.x(), play().playerPosition.x - origin.x()) << i;
        EXPECT_FLOAT_EQ(velocity.z(), play().playerPosition.z - origin.z()) << i;
    }
}

TEST_F(FrameLoopWithScript, RunnerAndTacklersGoOnAfterATouchdown) {
    useScript("function Update_enemy() set_enemy_position(0, 1) end");
    moveBody(player(), 0.0f, 0.2f, -104.0f);
    OutputCapture capture;
    PlayerKeys forward;
    forward.forward = true;
    for (int frame = 0; frame < 20; ++frame) {
        advanceGameLogic(game(), 1.0f / 60.0f, forward);
    }
    capture.finish();
    EXPECT_TRUE(play().touchdownReached);
    // The start is at -104, so the runner has to cover more than half a unit within the 20 frames,
    // a third of a second.
    EXPECT_LT(play().playerPosition.z, -104.5f);
    EXPECT_FLOAT_EQ(tackler(0).rigidBody->getLinearVelocity().z(), 1.0f);
}

using std::chrono::milliseconds;

// Frames of 100 ms: two running, three that start paused, then running again.
TEST(FrameClock, PausedFramesAreNotPlayedAndTheFirstFrameAfterThemCountsOnlyItself) {
    const auto start = std::chrono::steady_clock::time_point{} + milliseconds(5000);
    FrameClock clock{start, start};
    const bool paused[] = {false, false, true, true, true, false, false};
    const float expectedSteps[] = {0.1f, 0.1f, 0.0f, 0.0f, 0.0f, 0.1f, 0.1f};
    // The sixth tick comes at 600 ms, 400 ms after the last one played, yet it gives a step of 0.1
    // s and an elapsed time of 300 ms: paused ticks move the clock on without adding to the
    // elapsed time.
    const std::int64_t expectedElapsed[] = {100, 200, 200, 200, 200, 300, 400};
    for (int frame = 0; frame < 7; ++frame) {
        const FrameTime time = tickFrameClock(clock, start + milliseconds(100 * (frame + 1)), paused[frame]);
        EXPECT_NEAR(time.deltaSeconds, expectedSteps[frame], 1e-6f) << frame;
        EXPECT_EQ(time.elapsedMilliseconds, expectedElapsed[frame]) << frame;
    }
}

TEST(FrameClock, AStalledFrameCountsAsHalfASecond) {
    const auto start = std::chrono::steady_clock::time_point{} + milliseconds(5000);
    FrameClock clock{start, start};
    EXPECT_EQ(tickFrameClock(clock, start + milliseconds(3000), false).deltaSeconds, kMaxFrameSeconds);
    // The stall is cut short but not carried over: the clock stands at 3000 ms after it, so this
    // step is 200 ms.
    EXPECT_NEAR(tickFrameClock(clock, start + milliseconds(3200), false).deltaSeconds, 0.2f, 1e-6f);
}

// A window minimised for five seconds after the first frame: the next frame counts only its own 100 ms.
TEST(FrameClock, TimeStoodStillIsPlayedNeitherByTheGameNorByTheShaders) {
    const auto start = std::chrono::steady_clock::time_point{} + milliseconds(5000);
    FrameClock clock{start, start};
    tickFrameClock(clock, start + milliseconds(100), false);
    // The held time is left out of both results: 5200 - 100 - 5000 gives the 100 ms step, and 5200
    // - 5000 gives the 200 ms elapsed.
    holdFrameClock(clock, milliseconds(5000));
    const FrameTime time = tickFrameClock(clock, start + milliseconds(5200), false);
    EXPECT_NEAR(time.deltaSeconds, 0.1f, 1e-6f);
    EXPECT_EQ(time.elapsedMilliseconds, 200);
}

TEST(PhysicsSubSteps, SubStepsCoverTheWholeFrameAndShortenForAFastRunner) {
    // At 12.5 units/s a sub-step of 1/60 s covers about 0.21 units. At 82.5 it would cover 1.375,
    // so 1/240 s is expected, about 0.34 units; 400 units/s needs 1/960 s for about 0.42.
    const struct {
        float deltaSeconds;
        float runnerSpeed;
        float subStepSeconds;
    } cases[] = {
        {1.0f / 60.0f, 12.5f, 1.0f / 60.0f}, {0.5f, 12.5f, 1.0f / 60.0f}, {0.2f, 82.5f, 1.0f / 240.0f},
        {0.5f, 400.0f, 1.0f / 960.0f},
    };
    for (const auto& c : cases) {
        // The count has to grow as the sub-steps shrink: the half-second frame at 1/960 s needs at
        // least 496 of them, against 31 at 1/60 s.
        const PhysicsSubSteps subSteps = choosePhysicsSubSteps(c.deltaSeconds, c.runnerSpeed);
        EXPECT_FLOAT_EQ(subSteps.seconds, c.subStepSeconds) << c.runnerSpeed;
        EXPECT_LE(c.runnerSpeed * subSteps.seconds, kMaxRunnerStepDistance);
        // Bullet runs at most maxCount sub-steps and drops the rest of the time, carried-over time included.
        EXPECT_GE(static_cast<float>(subSteps.maxCount) * subSteps.seconds, c.deltaSeconds + 1.0f / 60.0f) << c.deltaSeconds;
    }
}

using FrameLoopPhysics = FieldTest;

// Ten sub-steps of 1/60 s would cover a third of a half-second frame (3.3 units here); the runner must
// cover all of it, less what the ground's friction takes.
TEST_F(FrameLoopPhysics, AHalfSecondFrameMovesTheRunnerForHalfASecond) {
    // At x = 30 the lane is free: tacklers are placed no further right than x = 9 and power-ups no
    // further than 5.
    moveBody(player(), 30.0f, 0.2f, 0.0f);
    for (int frame = 0; frame < 2; ++frame) {
        // Set anew for each frame because friction slows the runner; two half-second frames at 10
        // units/s make the 10 units expected below.
        player().rigidBody->setLinearVelocity(btVector3(0, 0, -10));
        advancePhysics(game(), 0.5f);
    }
    EXPECT_NEAR(player().position.z, -10.0f, 1.0f);
}
}  // namespace
