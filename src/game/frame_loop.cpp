#include "game/frame_loop.h"

#include "game/game_objects.h"
#include "game/game_state.h"
#include "game/game_world.h"

void advancePhysics(float deltaSeconds) {
    physicsWorld->step(deltaSeconds, kMaxPhysicsSubSteps);
    physicsWorld->reportContacts();
    syncTransformsFromPhysics();
}

void updateTacklers(float deltaSeconds, glm::vec3 runnerPosition,
                    std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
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
