#pragma once
// The full playing field in a real physics world, with the collision handler installed and the
// game state at its start values. Placement uses fixed seeds so a failing case can be replayed.
#include "core/pseudo_random.h"
#include "game/game_objects.h"
#include "game/game_state.h"
#include "game/game_world.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline constexpr PlacementSeeds kFixedSeeds{12345u, 678u};

class FieldTest : public testing::Test {
protected:
    // Builds the field; the start-up output (cwd and placement lines) is kept in creationOutput.
    void buildField(PlacementSeeds seeds = kFixedSeeds) {
        resetGameState();
        resetPseudoRandom();
        createPhysicsWorld();
        createGround();
        OutputCapture capture;
        createFieldObjects(enemyControllers, seeds);
        creationOutput = capture.finish();
    }
    void SetUp() override { buildField(); }
    void TearDown() override {
        destroyGameObjects();
        destroyPhysicsWorld();
        enemyControllers.clear();
    }

    GameObject& object(std::size_t index) { return *gameObjects.at(index); }
    GameObject& player() { return object(kPlayerIndex); }
    GameObject& tackler(std::size_t i) { return object(kFirstTacklerIndex + i); }
    GameObject& powerUp(std::size_t k) { return object(kFirstPowerUpIndex + k); }
    GameObject& endzone() { return object(kEndzoneIndex); }

    // Puts the body (and its motion state) at the point, at rest.
    static void moveBody(GameObject& target, float x, float y, float z) {
        btTransform transform;
        transform.setIdentity();
        transform.setOrigin(btVector3(x, y, z));
        target.rigidBody->setWorldTransform(transform);
        target.rigidBody->getMotionState()->setWorldTransform(transform);
        target.rigidBody->setLinearVelocity(btVector3(0, 0, 0));
    }

    int bodiesInWorld() const { return physicsWorld->world()->getNumCollisionObjects(); }

    std::vector<std::unique_ptr<EnemyController>> enemyControllers;
    std::string creationOutput;
};
