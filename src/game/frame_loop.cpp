/*
 * Runs one frame's game logic in a fixed order: the physics step, whose contacts change the play,
 * then the runner's keys, then the tacklers' scripts. The velocities the scripts set are therefore
 * carried out by the next frame's physics step. The clock functions supply the time step and keep
 * paused or idle time out of it, while the sub-step choice keeps a fast runner from skipping past
 * contacts.
 */
#include "game/frame_loop.h"

#include "enemy/lua_budget.h"
#include "game/game_objects.h"
#include "game/score.h"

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
    // pausedTime already includes this frame if it is paused, so the elapsed time stands still. It
    // is not capped as the step is: after a 2 s stall deltaSeconds is 0.5, yet this grows by 2000.
    time.elapsedMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - clock.start - clock.pausedTime).count();
    return time;
}

void holdFrameClock(FrameClock& clock, std::chrono::steady_clock::duration stoodStill) {
    // Both move by the same amount: previousFrame keeps the gap out of the next step, pausedTime
    // keeps it out of the elapsed time.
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
    // At 40 units/s a 1/60 s sub-step would cover 0.67, so one halving gives 1/120 s and 2 carried
    // sub-steps; a 0.02 s frame then yields ceil(2.4 + 2) + 1 = 6.
    subSteps.maxCount = static_cast<int>(std::ceil(deltaSeconds / subSteps.seconds + carriedSubSteps)) + 1;
    return subSteps;
}

void advancePhysics(GameSession& game, float deltaSeconds) {
    // Before the step, so that the frame in which the play is decided still counts.
    advancePlayClock(game.play, deltaSeconds);
    GameField& field = game.field;
    const btRigidBody* runner = field.gameObjects[kPlayerIndex]->rigidBody;
    const PhysicsSubSteps subSteps = choosePhysicsSubSteps(deltaSeconds, runner->getLinearVelocity().length());
    field.physicsWorld->step(deltaSeconds, subSteps.maxCount, subSteps.seconds);
    syncTransformsFromPhysics(field.gameObjects);
}

void updateTacklers(GameObjectList& gameObjects, float deltaSeconds, glm::vec3 runnerPosition,
                    EnemyControllerList& enemyControllers) {
    const LuaBudgetScope scriptBudget;  // armed once for all the updates of the frame
    // Controller i drives object kFirstTacklerIndex + i, and the loop ends with the shorter list.
    for (std::size_t i = 0; i < enemyControllers.size() && kFirstTacklerIndex + i < gameObjects.size(); ++i) {
        btRigidBody* body = gameObjects[kFirstTacklerIndex + i]->rigidBody;
        EnemyController& controller = *enemyControllers[i];
        const btScalar verticalVelocity = body->getLinearVelocity().y();
        // Setting a velocity does not wake a sleeping Bullet body, so a tackler that had come to
        // rest would otherwise stay put.
        body->setActivationState(ACTIVE_TAG);
        const btVector3& origin = body->getWorldTransform().getOrigin();
        controller.x = origin.x();
        controller.z = origin.z();
        controller.update(deltaSeconds, runnerPosition.x, runnerPosition.z);
        body->setLinearVelocity(btVector3(controller.velocityX, verticalVelocity, controller.velocityZ));
    }
}

void advanceRunnerAndTacklers(GameSession& game, float deltaSeconds, PlayerKeys keys) {
    GameObjectList& objects = game.field.gameObjects;
    game.play.runnerMoved = game.play.runnerMoved || keys.left || keys.right || keys.back || keys.forward ||
                            keys.up || keys.down || keys.truck;
    game.play.playerPosition = applyPlayerControl(game.play, game.events, *objects[kPlayerIndex], deltaSeconds, keys);
    updateTacklers(objects, deltaSeconds, game.play.playerPosition, game.enemyControllers);
}

void advanceGameLogic(GameSession& game, float deltaSeconds, PlayerKeys keys) {
    advancePhysics(game, deltaSeconds);
    advanceRunnerAndTacklers(game, deltaSeconds, keys);
}
