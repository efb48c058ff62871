/*
 * Checks how held keys and elapsed time turn into a runner's velocity, burst timer and remaining
 * truck moves. Most tests work on plain values: a control goes in, a changed copy comes out, and
 * longer runs feed that copy into the next call, because the timer and the last state of the truck
 * key carry over between frames. A reference law pins the behaviour at 1/60 s, and other time
 * steps are then compared with runs at that step. The last two tests go through the physics body,
 * the shared play state and the event list.
 */
#include "game/player_control.h"

#include "field_fixture.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {
// The frame the control was tuned at: each step below is the per-frame law there.
constexpr float kDelta = 1.0f / 60.0f;

// Taking a pointer to member lets a table or loop name a key as data. The other keys keep their
// defaults, which the tests rely on being up.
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

// The tolerance is absolute and applies to each component, so it suits the small velocities used
// here. A failure is reported at these lines, not at the caller's.
void expectVelocity(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(NextRunnerControl, WithoutKeysTheVelocityIsDampedByAFifthPerSixtiethOfASecond) {
    RunnerControl control;
    control.velocity = glm::vec3(10, 0, -10);
    expectVelocity(nextRunnerControl(control, {}, kDelta).control.velocity, glm::vec3(8, 0, -8));
}

TEST(NextRunnerControl, EachKeyAddsItsAccelerationAfterDamping) {
    const struct {
        bool PlayerKeys::*key;
        glm::vec3 change;
    } cases[] = {
        {&PlayerKeys::left, {-2.5f, 0, 0}}, {&PlayerKeys::right, {2.5f, 0, 0}}, {&PlayerKeys::back, {0, 0, 2.5f}},
        {&PlayerKeys::forward, {0, 0, -2.5f}}, {&PlayerKeys::up, {0, 2.5f, 0}}, {&PlayerKeys::down, {0, -2.5f, 0}},
    };
    // The order matters: 5 is damped to 4 and then gains 150 / 60 = 2.5, giving 6.5 for a positive
    // key. Adding first would give (5 + 2.5) * 0.8 = 6.
    for (const auto& c : cases) {
        RunnerControl control;
        control.velocity = glm::vec3(5, 5, 5);
        expectVelocity(nextRunnerControl(control, keysWith(c.key), kDelta).control.velocity, glm::vec3(4) + c.change);
    }
    // Opposite keys cancel, so what remains is damping alone, 5 to 4.
    PlayerKeys both;
    both.left = both.right = true;
    RunnerControl control;
    control.velocity = glm::vec3(5, 0, 0);
    expectVelocity(nextRunnerControl(control, both, kDelta).control.velocity, glm::vec3(4, 0, 0));
}

// Damping that keeps 0.8 per 1/60 s against 150 / 60 added per 1/60 s settles at 12.5 units per second.
TEST(NextRunnerControl, TopSpeedIsTheSameAtEveryFrameRate) {
    for (float delta : {1.0f / 240.0f, 1.0f / 144.0f, 1.0f / 30.0f, 1.0f / 5.0f, 1.0f / 2.0f}) {
        RunnerControl control;
        // Summing floats may make the loop run one step more or less, which does not matter: the
        // velocity has settled long before ten seconds are over.
        for (float seconds = 0.0f; seconds < 10.0f; seconds += delta) {
            control = nextRunnerControl(control, keysWith(&PlayerKeys::forward), delta).control;
        }
        EXPECT_NEAR(control.velocity.z, -12.5f, 1e-3f) << delta;
    }
}

// The per-frame law as it was given for 60 frames per second, kept here as the reference.
RunnerControl perFrameLawAtSixtyFramesPerSecond(RunnerControl control, PlayerKeys keys) {
    // The control is a by-value copy, so writing through this reference leaves the caller's state
    // alone.
    glm::vec3& v = control.velocity;
    // The timer is read before this frame's press can set it. The frame of the press is therefore
    // still damped, unless an earlier burst is running, and the next frame is the first one the
    // new burst leaves undamped.
    if (control.burstTimer > 0.0f) {
        control.burstTimer -= kDelta;
    } else {
        v *= 0.8f;
    }
    const float change = 150.0f * kDelta;
    v += glm::vec3((keys.right ? change : 0.0f) - (keys.left ? change : 0.0f),
                   (keys.up ? change : 0.0f) - (keys.down ? change : 0.0f),
                   (keys.back ? change : 0.0f) - (keys.forward ? change : 0.0f));
    // A burst needs the key to go down in this frame, so holding it spends one move. It adds 1500
    // / 60 = 25 units per second towards negative z.
    if (keys.truck && !control.truckKeyWasDown && control.truckMoves > 0) {
        control.burstTimer = 0.3f;
        v.z -= 1500.0f * kDelta;
        control.truckMoves -= 1;
    }
    // Recorded even when no move was left; otherwise a key that stays down would count as a fresh
    // press in the next frame.
    control.truckKeyWasDown = keys.truck;
    return control;
}

// Keys pressed and released, two bursts and a jump: at 1/60 s every frame is the per-frame law's.
TEST(NextRunnerControl, AtSixtyFramesPerSecondEveryFrameFollowsThePerFrameLaw) {
    RunnerControl control = withTrucks(2);
    RunnerControl reference = control;
    for (int frame = 0; frame < 240; ++frame) {
        PlayerKeys keys;
        keys.forward = frame < 150;
        keys.left = frame >= 40 && frame < 70;
        keys.right = frame >= 60 && frame < 100;
        keys.up = frame >= 120 && frame < 125;
        // Three held frames must give one burst, and frame 90 gives the second, well after the 18
        // frames (0.3 s) of the first have run out.
        keys.truck = (frame >= 30 && frame < 33) || frame == 90;
        control = nextRunnerControl(control, keys, kDelta).control;
        reference = perFrameLawAtSixtyFramesPerSecond(reference, keys);
        ASSERT_NEAR(control.velocity.x, reference.velocity.x, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(control.velocity.y, reference.velocity.y, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(control.velocity.z, reference.velocity.z, 1e-4f) << "frame " << frame;
        // The timers are compared by sign alone, since the reference may step slightly below zero
        // while the tested function stops at zero.
        ASSERT_EQ(control.burstTimer > 0.0f, reference.burstTimer > 0.0f) << "frame " << frame;
        ASSERT_EQ(control.truckMoves, reference.truckMoves) << "frame " << frame;
    }
}

// Holding W and D for a time, then letting go for a time, from rest and from the start of a burst:
// at every time step the velocity is the one 60 frames per second give after the same times.
TEST(NextRunnerControl, HoldingKeysForTheSameTimeGivesTheSameVelocityAtEveryTimeStep) {
    // Each hold and release lasts a whole number of sixtieths, so the reference run can cover
    // exactly the same time: 40 frames of 1/240 s are 10 frames of 1/60 s, and 2 of 1/10 s are 12.
    const struct {
        float delta;
        int holdFrames;
        int releaseFrames;
    } cases[] = {
        {1.0f / 240.0f, 40, 20}, {1.0f / 144.0f, 24, 12}, {1.0f / 60.0f, 10, 5}, {1.0f / 30.0f, 5, 3},
        {1.0f / 10.0f, 2, 1},    {1.0f / 5.0f, 1, 1},     {1.0f / 4.0f, 1, 2},   {1.0f / 2.0f, 1, 1},
    };
    PlayerKeys held;
    held.forward = held.right = true;
    const auto run = [&](RunnerControl control, float delta, int holdFrames, int releaseFrames) {
        for (int frame = 0; frame < holdFrames + releaseFrames; ++frame) {
            control = nextRunnerControl(control, frame < holdFrames ? held : PlayerKeys{}, delta).control;
        }
        return control.velocity;
    };
    RunnerControl bursting;
    // The state right after a press at top forward speed: the burst's change is already in the
    // velocity and its timer is full.
    bursting.velocity = glm::vec3(0.0f, 0.0f, -12.5f + kBurstVelocityChange);
    bursting.burstTimer = kBurstSeconds;
    for (const RunnerControl& start : {RunnerControl{}, bursting}) {
        for (const auto& c : cases) {
            // Rounding rather than truncating matters because the float product can land just
            // below the whole number and lose a frame.
            const auto framesAtSixty = [&](int frames) { return static_cast<int>(std::lround(static_cast<float>(frames) * c.delta * 60.0f)); };
            for (bool released : {false, true}) {
                const int releaseFrames = released ? c.releaseFrames : 0;
                const glm::vec3 expected = run(start, kDelta, framesAtSixty(c.holdFrames), framesAtSixty(releaseFrames));
                const glm::vec3 actual = run(start, c.delta, c.holdFrames, releaseFrames);
                // One percent of the expected speed, plus a small floor for runs whose velocity
                // has almost died away after the release.
                const float tolerance = 0.01f * glm::length(expected) + 1e-4f;
                EXPECT_NEAR(actual.x, expected.x, tolerance) << "1/" << 1.0f / c.delta << " s, released " << released;
                EXPECT_NEAR(actual.z, expected.z, tolerance) << "1/" << 1.0f / c.delta << " s, released " << released;
            }
        }
    }
}

TEST(NextRunnerControl, BurstChangesTheVelocityByTheSameAmountAtEveryTimeStep) {
    for (float delta : {1.0f / 240.0f, 1.0f / 60.0f, 1.0f / 10.0f, 1.0f / 2.0f}) {
        RunnerControl control = withTrucks(1);
        control.velocity = glm::vec3(3.0f, 0.0f, -12.5f);
        PlayerKeys truck = keysWith(&PlayerKeys::forward);
        // Both calls start from the same control with forward held, so damping and acceleration
        // drop out of the difference and the burst's push is left. It must not scale with the time
        // step: 1500 * delta would give 750 at 1/2 s instead of 25.
        const float without = nextRunnerControl(control, truck, delta).control.velocity.z;
        truck.truck = true;
        const float with = nextRunnerControl(control, truck, delta).control.velocity.z;
        EXPECT_NEAR(with - without, -25.0f, 1e-4f) << delta;
    }
}

// A frame that ends past the burst is undamped only for what was left of the burst.
TEST(NextRunnerControl, BurstEndingWithinAFrameIsUndampedOnlyUntilItEnds) {
    RunnerControl control;
    control.velocity = glm::vec3(0.0f, 0.0f, -40.0f);
    control.burstTimer = 0.1f;
    // Of the 0.5 s, 0.1 s belongs to the burst and 0.4 s is damped, which is 24 sixtieths: -40 *
    // 0.8^24 is about -0.19. Damping the whole frame would leave about -0.05.
    const RunnerControl next = nextRunnerControl(control, {}, 0.5f).control;
    EXPECT_EQ(next.burstTimer, 0.0f);
    EXPECT_NEAR(next.velocity.z, -40.0f * std::pow(0.8f, 24.0f), 1e-4f);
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
    expectVelocity(step.control.velocity, glm::vec3(0, 0, -8 - 25));
    // With the burst running, -33 stays as it is and the timer loses its first frame; the frame of
    // the press left it at the full 0.3.
    step = nextRunnerControl(step.control, {}, kDelta);
    expectVelocity(step.control.velocity, glm::vec3(0, 0, -33));
    EXPECT_FLOAT_EQ(step.control.burstTimer, 0.3f - kDelta);
}

TEST(NextRunnerControl, HoldingTheTruckKeyUsesOneMoveAndPressingAgainUsesTheNext) {
    RunnerControl control = withTrucks(2);
    int bursts = 0;
    // Twenty frames last 0.33 s, longer than the burst, so this also shows that a held key starts
    // no second burst when the first ends.
    for (int frame = 0; frame < 20; ++frame) {
        const RunnerControlStep step = nextRunnerControl(control, keysWith(&PlayerKeys::truck), kDelta);
        bursts += step.burstStarted;
        control = step.control;
    }
    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(control.truckMoves, 1);
    // One frame with the key up is what makes the next press count as new.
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
    // The timer is set back to 0.3, not extended; adding to what was left would give about 0.57.
    EXPECT_FLOAT_EQ(step.control.burstTimer, 0.3f);
    EXPECT_EQ(step.control.truckMoves, 0);
}

using ApplyPlayerControl = FieldTest;

TEST_F(ApplyPlayerControl, SetsTheRunnerBodyAndReturnsItsPositionBeforeTheChange) {
    moveBody(player(), 1.0f, 0.2f, -3.0f);
    player().rigidBody->setLinearVelocity(btVector3(10, 0, -10));
    // The returned position is where the body was placed, while its velocity becomes 10 * 0.8 +
    // 2.5 = 10.5 in x and -8 in z.
    const glm::vec3 position = applyPlayerControl(play(), events(), player(), kDelta, keysWith(&PlayerKeys::right));
    EXPECT_EQ(position, glm::vec3(1.0f, 0.2f, -3.0f));
    const btVector3 velocity = player().rigidBody->getLinearVelocity();
    expectVelocity(glm::vec3(velocity.x(), velocity.y(), velocity.z()), glm::vec3(10.5f, 0, -8));
}

TEST_F(ApplyPlayerControl, BurstSpendsAGlobalTruckMoveAndSaysSo) {
    play().truckMoves = 2;
    OutputCapture capture;
    applyPlayerControl(play(), events(), player(), kDelta, keysWith(&PlayerKeys::truck));
    // The key is still down from the first call, and the play state remembers it, so this call
    // takes one frame off the timer and adds no burst, message or event.
    applyPlayerControl(play(), events(), player(), kDelta, keysWith(&PlayerKeys::truck));
    EXPECT_EQ(capture.finish(), "Truck burst used! Remaining trucks: 1\n");
    EXPECT_EQ(play().truckMoves, 1);
    EXPECT_TRUE(play().truckKeyWasDown);
    EXPECT_FLOAT_EQ(play().burstTimer, 0.3f - kDelta);
    ASSERT_EQ(events().size(), 1u) << "one burst, one event";
    EXPECT_EQ(events()[0].kind, GameEventKind::BurstStarted);
    // The event carries the moves left after the burst, not the two there were before it.
    EXPECT_EQ(events()[0].truckMoves, 1);
}
}  // namespace
