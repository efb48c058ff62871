#include "game/frame_loop.h"

#include "enemy/lua_budget.h"
#include "game/frame_rendering.h"
#include "game/game_objects.h"
#include "game/game_state.h"
#include "game/game_world.h"

#include <GLFW/glfw3.h>

#include <chrono>

void advancePhysics(float deltaSeconds) {
    physicsWorld->step(deltaSeconds, kMaxPhysicsSubSteps);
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
