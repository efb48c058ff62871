// The tackler script's contract, with the game's own script in real Lua states and the real world.
// The chase has to be equally fair at every frame rate a machine gives, from a CPU renderer's 5 frames per
// second to a fast display's 240, so each case runs at all of them.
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

// A runner who steers for the sideline away from the front row, sidesteps the tacklers ahead,
// heads for the middle of the end zone at the end and spends a truck when one closes in.
class DodgingRunner {
public:
    DodgingRunner(const GameSession& session, float stepSeconds) : game(session), deltaSeconds(stepSeconds) {
        float frontRowX = 0.0f;
        for (std::size_t i = 0; i < 8; ++i) {
            frontRowX += game.field.gameObjects[kFirstTacklerIndex + i]->position.x / 8.0f;
        }
        side = frontRowX > -1.0f ? -1.0f : 1.0f;
    }

    PlayerKeys keys() {
        const glm::vec3 me = game.play.playerPosition;
        float push = 0.0f;
        float nearest = 1e9f;
        for (std::size_t i = 0; i < kTacklerCount; ++i) {
            const glm::vec3 tackler = game.field.gameObjects[kFirstTacklerIndex + i]->position;
            const float dx = me.x - tackler.x;
            const float distance = std::hypot(dx, me.z - tackler.z);
            nearest = std::min(nearest, distance);
            if (distance < 8.0f && tackler.z < me.z + 1.5f) {
                push += (dx >= 0.0f ? 1.0f : -1.0f) / (distance * distance + 0.5f);
            }
        }
        const float laneX = me.z < -88.0f ? 0.0f : side * 21.0f;
        float steer = (laneX - me.x) * 0.1f + push * 8.0f;
        steer = me.x < -23.0f ? 1.0f : me.x > 23.0f ? -1.0f : steer;

        PlayerKeys keys;
        keys.forward = true;
        keys.left = steer < -0.1f;
        keys.right = steer > 0.1f;
        // Before contact, even when runner and tackler close in on each other for a whole long frame.
        const float reach = std::max(1.5f, 2.5f * kRunnerTopSpeed * deltaSeconds);
        keys.truck = nearest < reach && game.play.truckMoves > 0 && game.play.burstTimer <= 0.0f && !truckPressed;
        truckPressed = keys.truck;
        return keys;
    }

private:
    const GameSession& game;
    float deltaSeconds;
    float side = -1.0f;
    bool truckPressed = false;
};

enum class Runner { Idle, Dodging };

struct RunResult {
    float tackleSeconds = -1.0f;
    bool touchdown = false;
    int trucksSpent = 0;
};

class TacklerScript : public FieldTest {
protected:
    void SetUp() override {}

    // Builds the field from the seed and plays up to `seconds` at the frame rate.
    RunResult playFrom(std::uint32_t seed, float framesPerSecond, Runner runner, float seconds, int trucks = 0) {
        buildField({seed, seed + 1});
        startPositions.clear();
        for (std::size_t i = 0; i < kTacklerCount; ++i) {
            startPositions.push_back(tackler(i).position);
        }
        play().truckMoves = trucks;
        const float deltaSeconds = 1.0f / framesPerSecond;
        DodgingRunner dodger(game(), deltaSeconds);
        RunResult result;
        OutputCapture capture;
        for (int frame = 0; static_cast<float>(frame) * deltaSeconds < seconds; ++frame) {
            const int trucksBefore = play().truckMoves;
            advanceGameLogic(game(), deltaSeconds, runner == Runner::Dodging ? dodger.keys() : PlayerKeys{});
            result.trucksSpent += trucksBefore - play().truckMoves;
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
            const RunResult result = playFrom(seed, rate, Runner::Idle, 20.0f);
            EXPECT_GE(result.tackleSeconds, 0.0f) << rate << " fps, seed " << seed;
        }
    }
}

// With a runner who waits at the start, the rows beyond the first two only shuffle within their lanes.
TEST_F(TacklerScript, TacklersHoldTheirLanesUntilTheRunnerComesNear) {
    playFrom(3, 60.0f, Runner::Idle, 1.5f);
    ASSERT_FALSE(play().playerTackled);
    for (std::size_t i = 16; i < kTacklerCount; ++i) {
        const glm::vec3 position = tackler(i).position;
        EXPECT_NEAR(position.z, startPositions[i].z, 1.0f) << i;
        EXPECT_NEAR(position.x, startPositions[i].x, 3.0f) << i;
    }
}

// Trucks are what a runner buys with the risk of a power-up; three of them see a dodger home.
TEST_F(TacklerScript, RunnerWhoDodgesAndSpendsTrucksScoresAtEveryFrameRate) {
    for (float rate : kFrameRates) {
        const RunResult result = playFrom(4, rate, Runner::Dodging, 60.0f, 3);
        EXPECT_TRUE(result.touchdown) << rate << " fps, tackled after " << result.tackleSeconds << " s";
        EXPECT_GT(result.trucksSpent, 0) << rate << " fps";
    }
}

// Dodging alone sometimes works and sometimes does not, at every frame rate alike.
TEST_F(TacklerScript, DodgingWithoutTrucksIsAFairChanceAtEveryFrameRate) {
    for (float rate : kFrameRates) {
        int touchdowns = 0;
        constexpr std::uint32_t kRuns = 8;
        for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
            touchdowns += playFrom(seed * 1000003u, rate, Runner::Dodging, 60.0f).touchdown;
        }
        EXPECT_GT(touchdowns, 0) << rate << " fps";
        EXPECT_LT(touchdowns, static_cast<int>(kRuns)) << rate << " fps";
    }
}

// Chase speed is a share of the runner's top speed, which is the same at every frame rate.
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
