#include "app/frame_loop.h"

#include "game/frame_loop.h"
#include "game/game_world.h"
#include "game/player_control.h"
#include "view/frame_rendering.h"

#include <GLFW/glfw3.h>

#include <chrono>

FrameStatistics runFrameLoop(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                             const FrameLoopOptions& options) {
    using Clock = std::chrono::steady_clock;
    FrameStatistics statistics;
    if (glfwWindowShouldClose(window)) {
        return statistics;
    }
    Clock::time_point previousFrameTime = startTime;
    std::int64_t frameCount = 0;
    do {
        const Clock::time_point now = Clock::now();
        const auto sincePrevious = std::chrono::duration_cast<std::chrono::nanoseconds>(now - previousFrameTime);
        const float deltaSeconds = static_cast<float>(static_cast<double>(sincePrevious.count()) / 1e9);
        previousFrameTime = now;
        const std::int64_t elapsedMilliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - startTime).count();

        advancePhysics(deltaSeconds);
        glfwPollEvents();
        advanceRunnerAndTacklers(deltaSeconds, readPlayerKeys(window), enemyControllers);
        const double acquireWaitSeconds = renderFrame(elapsedMilliseconds);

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
