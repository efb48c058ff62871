#pragma once
// The real-time loop: time, physics with the contact rules, transforms, events, the runner's keys,
// the tacklers' scripts, then the frame's rendering. The game's part of an iteration is in
// game/frame_loop.h, the drawing in view/frame_rendering.h; this loop calls both.
#include "enemy/enemy_controller.h"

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

// Runs frames until the window should close, maxFrames have run, or one screenshot frame has run.
FrameStatistics runFrameLoop(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                             const FrameLoopOptions& options);
