#pragma once
// The full playing field in a real physics world, with the collision handler installed and a fresh play.
// Placement uses fixed seeds so a failing case can be replayed.
#include "core/pseudo_random.h"
#include "game/game_objects.h"
#include "game/game_world.h"
#include "game/play_state.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr PlacementSeeds kFixedSeeds{12345u, 678u};

class FieldTest : public testing::Test {
protected:
    // Builds the field in a fresh session; the start-up output (cwd and placement lines) is kept in creationOutput.
    void buildField(PlacementSeeds seeds = kFixedSeeds) {
        session.reset();
        session.emplace();
        resetPseudoRandom();
        createPhysicsWorld(*session);
        createGround(session->field);
        OutputCapture capture;
        createFieldObjects(*session, seeds);
        creationOutput = capture.finish();
    }
    void SetUp() override { buildField(); }
    void TearDown() override { session.reset(); }

    GameSession& game() { return *session; }
    PlayState& play() { return session->play; }
    GameEventList& events() { return session->events; }
    GameField& field() { return session->field; }
    PhysicsWorld& world() { return *session->field.physicsWorld; }
    EnemyControllerList& enemyControllers() { return session->enemyControllers; }
    GameObject& object(std::size_t index) { return *session->field.gameObjects.at(index); }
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

    int bodiesInWorld() { return world().world()->getNumCollisionObjects(); }

    std::optional<GameSession> session;
    std::string creationOutput;
};
