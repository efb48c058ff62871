#include "app/frame_loop.h"

#include "core/window_callback_errors.h"
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/game_world.h"
#include "game/player_control.h"
#include "view/frame_rendering.h"

#include <GLFW/glfw3.h>

#include <chrono>

namespace {
// What the window callbacks last reported. They are kept here rather than asked of the window system each
// frame, because a window destroyed under the game turns any such query into an X error that ends the process.
struct WindowShape {
    bool iconified = false;
    bool withoutArea = false;
};
WindowShape windowShape;

void onWindowIconified(GLFWwindow* /*window*/, int iconified) { windowShape.iconified = iconified == GLFW_TRUE; }

void onFramebufferResized(GLFWwindow* /*window*/, int width, int height) {
    windowShape.withoutArea = width == 0 || height == 0;
    requestSwapchainRecreation();
}

// A minimised window shows nothing, so the loop sleeps in the window system until it has an area again;
// returns how long it slept.
std::chrono::steady_clock::duration waitWhileMinimised(GLFWwindow* window) {
    const auto start = std::chrono::steady_clock::now();
    bool waited = false;
    while (!glfwWindowShouldClose(window) && (windowShape.iconified || windowShape.withoutArea)) {
        glfwWaitEvents();
        raiseWindowCallbackError();
        waited = true;
    }
    return waited ? std::chrono::steady_clock::now() - start : std::chrono::steady_clock::duration::zero();
}
}  // namespace

FrameStatistics runFrameLoop(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                             const FrameLoopOptions& options) {
    using Clock = std::chrono::steady_clock;
    FrameStatistics statistics;
    if (glfwWindowShouldClose(window)) {
        return statistics;
    }
    windowShape = WindowShape{};
    glfwSetWindowIconifyCallback(window, onWindowIconified);
    glfwSetFramebufferSizeCallback(window, onFramebufferResized);
    FrameClock clock{startTime, startTime};
    std::int64_t frameCount = 0;
    do {
        const Clock::time_point now = Clock::now();
        // Decided once per frame, so that a frame either moves everything or nothing.
        const bool running = !gamePaused;
        const FrameTime time = tickFrameClock(clock, now, !running);
        const float deltaSeconds = time.deltaSeconds;

        if (running) {
            advancePhysics(deltaSeconds);
        }
        glfwPollEvents();
        raiseWindowCallbackError();
        // The time spent minimised is not played: the game stood still meanwhile.
        holdFrameClock(clock, waitWhileMinimised(window));
        if (newPlayRequested) {
            startNewPlay(enemyControllers);
        }
        if (running) {
            advanceRunnerAndTacklers(deltaSeconds, readPlayerKeys(window), enemyControllers);
        }
        const double acquireWaitSeconds = renderFrame(time.elapsedMilliseconds);

        const std::chrono::duration<double, std::milli> frameTime = Clock::now() - now;
        statistics.frameMilliseconds.push_back(frameTime.count());
        statistics.acquireWaitMilliseconds.push_back(acquireWaitSeconds * 1000.0);
        ++frameCount;
        if (options.takeScreenshot || (options.maxFrames > 0 && frameCount >= options.maxFrames)) {
            break;
        }
    } while (!glfwWindowShouldClose(window));
    return statistics;
}
