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

// Runs frames until the window should close, maxFrames have run, or one screenshot frame has run. An error
// raised in a key callback leaves after the event polling; a resized window gets a new swapchain before the
// next frame; an iconified window, or one without area, waits for events and is not drawn, and that time
// is not played. A frame that starts paused moves nothing and its time counts neither for the game nor for
// the shaders; a new play asked for by the keys starts right after the events are polled.
FrameStatistics runFrameLoop(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                             const FrameLoopOptions& options);
