// The tackler script's contract, with the game's own script in real Lua states and the real world.
// The chase has to be equally fair at every frame rate a machine gives, from a CPU renderer's 5 frames per
// second to a fast display's 240, so each case runs at all of them. Whole plays with runner strategies
// are the simulation's tests (tests/simulation).
#include "enemy/enemy_controller.h"
#include "field_fixture.h"
#include "game/frame_loop.h"
#include "game/player_control.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kFrameRates[] = {5.0f, 10.0f, 30.0f, 60.0f, 144.0f, 240.0f};


struct RunResult {
    float tackleSeconds = -1.0f;
    bool touchdown = false;
};

class TacklerScript : public FieldTest {
protected:
    void SetUp() override {}

    // Builds the field from the seed and plays up to `seconds` at the frame rate with a runner who waits.
    RunResult playFrom(std::uint32_t seed, float framesPerSecond, float seconds) {
        buildField({seed, seed + 1});
        startPositions.clear();
        for (std::size_t i = 0; i < kTacklerCount; ++i) {
            startPositions.push_back(tackler(i).position);
        }
        const float deltaSeconds = 1.0f / framesPerSecond;
        RunResult result;
        OutputCapture capture;
        for (int frame = 0; static_cast<float>(frame) * deltaSeconds < seconds; ++frame) {
            advanceGameLogic(game(), deltaSeconds, PlayerKeys{});
            if (play().playerTackled) {
                result.tackleSeconds = static_cast<float>(frame) * deltaSeconds;
                break;
            }
            if (play().touchdownReached) {
                result.touchdown = true;
                break;
            }
        }
        capture.finish();
        return result;
    }

    std::vector<glm::vec3> startPositions;
};

TEST_F(TacklerScript, IdleRunnerAtTheStartLineIsTackledWithinTwentySeconds) {
    for (float rate : kFrameRates) {
        for (std::uint32_t seed : {1u, 2u}) {
            const RunResult result = playFrom(seed, rate, 20.0f);
            EXPECT_GE(result.tackleSeconds, 0.0f) << rate << " fps, seed " << seed;
        }
    }
}

// Before the snap the formation spreads over the whole width, sidelines included, and keeps its rows,
// the first one dropped back behind its power-up; nobody comes for a runner who has not started.
TEST_F(TacklerScript, BeforeTheSnapTheFormationSpreadsAcrossTheFieldInItsRows) {
    for (float rate : {10.0f, 60.0f}) {
        const RunResult result = playFrom(3, rate, 3.0f);
        ASSERT_LT(result.tackleSeconds, 0.0f) << rate << " fps";
        float leftmost = 0.0f;
        float rightmost = 0.0f;
        for (std::size_t i = 0; i < kTacklerCount; ++i) {
            const glm::vec3 position = tackler(i).position;
            const float rowZ = i < 8 ? startPositions[i].z - 8.0f : startPositions[i].z;
            EXPECT_NEAR(position.z, rowZ, 1.0f) << i << ", " << rate << " fps";
            leftmost = std::min(leftmost, position.x);
            rightmost = std::max(rightmost, position.x);
        }
        EXPECT_LT(leftmost, -18.0f) << rate << " fps";
        EXPECT_GT(rightmost, 18.0f) << rate << " fps";
    }
}

// A tackler's speed is a share of the runner's top speed or, closing in on a runner who stands, a rate per
// unit still to go: both the same at every frame rate.
TEST(TacklerScriptSpeed, ChaseSpeedIsTheSameAtEveryFrameRate) {
    const auto chaseSpeed = [](float deltaSeconds) {
        EnemyController controller(0.0f, -10.0f);
        for (int frame = 0; frame < 400; ++frame) {
            controller.update(deltaSeconds, 3.0f, -10.0f);
        }
        return std::hypot(controller.velocityX, controller.velocityZ);
    };
    OutputCapture capture;
    const float at60 = chaseSpeed(1.0f / 60.0f);
    std::vector<float> speeds;
    for (float rate : kFrameRates) {
        speeds.push_back(chaseSpeed(1.0f / rate));
    }
    capture.finish();
    ASSERT_GT(at60, 0.0f);
    for (std::size_t r = 0; r < speeds.size(); ++r) {
        EXPECT_NEAR(speeds[r], at60, 1e-3f) << kFrameRates[r] << " fps";
    }
    EXPECT_LT(at60, kRunnerTopSpeed);
}
}  // namespace
