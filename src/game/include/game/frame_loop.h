#pragma once
// The real-time loop: time, physics with the contact rules, transforms, events, the runner's keys,
// the tacklers' scripts, then the frame's rendering. The game logic of one iteration is split out
// so that it can be driven with chosen time steps and keys, without a window.
#include "enemy/enemy_controller.h"
#include "game/player_control.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GLFWwindow;

struct FrameLoopOptions {
    std::int64_t maxFrames = 0;  // 0: until the window closes
    bool takeScreenshot = false;  // leave after the first presented frame
};

struct FrameStatistics {
    std::vector<double> frameMilliseconds;        // one entry per iteration
    std::vector<double> acquireWaitMilliseconds;  // time renderFrame waited for the swapchain image
};

inline constexpr int kMaxPhysicsSubSteps = 10;

// Steps the physics world (which reports contacts), reports them again, copies the transforms back.
void advancePhysics(float deltaSeconds);

// Sets every tackler's script input from its body, runs Update_enemy and applies the velocity it set,
// keeping the body's vertical velocity.
void updateTacklers(float deltaSeconds, glm::vec3 runnerPosition,
                    std::vector<std::unique_ptr<EnemyController>>& enemyControllers);

// Applies the keys to the runner, stores playerPosition and updates the tacklers.
void advanceRunnerAndTacklers(float deltaSeconds, PlayerKeys keys,
                              std::vector<std::unique_ptr<EnemyController>>& enemyControllers);

// One iteration's game logic without events or rendering.
void advanceGameLogic(float deltaSeconds, PlayerKeys keys,
                      std::vector<std::unique_ptr<EnemyController>>& enemyControllers);

// Runs frames until the window should close, maxFrames have run, or one screenshot frame has run.
FrameStatistics runFrameLoop(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                             const FrameLoopOptions& options);
