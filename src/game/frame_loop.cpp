#include "game/frame_loop.h"

#include "enemy/lua_budget.h"
#include "game/frame_rendering.h"
#include "game/game_objects.h"
#include "game/game_state.h"
#include "game/game_world.h"

#include "core/window_callback_errors.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

float gameStepSeconds(double frameSeconds) {
    return static_cast<float>(std::min(frameSeconds, static_cast<double>(kMaxFrameSeconds)));
}

FrameTime tickFrameClock(FrameClock& clock, std::chrono::steady_clock::time_point now, bool paused) {
    const auto sincePrevious = std::chrono::duration_cast<std::chrono::nanoseconds>(now - clock.previousFrame);
    clock.previousFrame = now;
    FrameTime time;
    if (paused) {
        clock.pausedTime += sincePrevious;
    } else {
        time.deltaSeconds = gameStepSeconds(static_cast<double>(sincePrevious.count()) / 1e9);
    }
    time.elapsedMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - clock.start - clock.pausedTime).count();
    return time;
}

void holdFrameClock(FrameClock& clock, std::chrono::steady_clock::duration stoodStill) {
    clock.previousFrame += stoodStill;
    clock.pausedTime += stoodStill;
}

PhysicsSubSteps choosePhysicsSubSteps(float deltaSeconds, float runnerSpeed) {
    PhysicsSubSteps subSteps;
    subSteps.seconds = kFixedSubStepSeconds;
    while (runnerSpeed * subSteps.seconds > kMaxRunnerStepDistance) {
        subSteps.seconds /= 2.0f;
    }
    // The world carries less than one 1/60 s sub-step over from the last frame, which may be two of these.
    const float carriedSubSteps = kFixedSubStepSeconds / subSteps.seconds;
    subSteps.maxCount = static_cast<int>(std::ceil(deltaSeconds / subSteps.seconds + carriedSubSteps)) + 1;
    return subSteps;
}

void advancePhysics(float deltaSeconds) {
    const btRigidBody* runner = gameObjects[kPlayerIndex]->rigidBody;
    const PhysicsSubSteps subSteps = choosePhysicsSubSteps(deltaSeconds, runner->getLinearVelocity().length());
    physicsWorld->step(deltaSeconds, subSteps.maxCount, subSteps.seconds);
    physicsWorld->reportContacts();
    syncTransformsFromPhysics();
}

void updateTacklers(float deltaSeconds, glm::vec3 runnerPosition,
                    std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
    const LuaBudgetScope scriptBudget;  // armed once for all the updates of the frame
    for (std::size_t i = 0; i < enemyControllers.size() && kFirstTacklerIndex + i < gameObjects.size(); ++i) {
        btRigidBody* body = gameObjects[kFirstTacklerIndex + i]->rigidBody;
        EnemyController& controller = *enemyControllers[i];
        const btScalar verticalVelocity = body->getLinearVelocity().y();
        body->setActivationState(ACTIVE_TAG);
        const btVector3& origin = body->getWorldTransform().getOrigin();
        controller.x = origin.x();
        controller.z = origin.z();
        controller.update(deltaSeconds, runnerPosition.x, runnerPosition.z);
        body->setLinearVelocity(btVector3(controller.velocityX, verticalVelocity, controller.velocityZ));
    }
}

void advanceRunnerAndTacklers(float deltaSeconds, PlayerKeys keys,
                              std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
    playerPosition = applyPlayerControl(deltaSeconds, keys);
    updateTacklers(deltaSeconds, playerPosition, enemyControllers);
}

void advanceGameLogic(float deltaSeconds, PlayerKeys keys,
                      std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
    advancePhysics(deltaSeconds);
    advanceRunnerAndTacklers(deltaSeconds, keys, enemyControllers);
}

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
