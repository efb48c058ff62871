#include "game/game_world.h"

#include "core/log.h"
#include "core/pseudo_random.h"
#include "game/game_rules.h"
#include "game/game_state.h"

#include <array>
#include <iostream>
#include <random>
#include <string>
#include <utility>

std::unique_ptr<PhysicsWorld> physicsWorld;
std::chrono::steady_clock::time_point startTime;

namespace {
// Every body shares group and mask 1, so every pair collides and is reported.
constexpr int kCollisionGroup = 1;
constexpr int kCollisionMask = 1;

btTransform transformAt(float x, float y, float z) {
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(x, y, z));
    return transform;
}

// Gives the object its body, adds the body to the world and appends the object to gameObjects.
void addToField(std::unique_ptr<GameObject> object, ObjectType type, float mass, const btTransform& transform,
                btCollisionShape* shape) {
    object->rigidBody = physicsWorld->createRigidBody(mass, transform, shape, object.get());
    object->type = type;
    physicsWorld->addBody(object->rigidBody, kCollisionGroup, kCollisionMask);
    gameObjects.push_back(std::move(object));
}

void createPlayer() {
    auto player = makeGameObject(1, "Player", glm::vec3(0.0f));
    // Radius 0.1 and 3 between the cap centres: an upright capsule 3.2 tall.
    btCollisionShape* shape = physicsWorld->createCapsuleShape(0.1f, 3.0f);
    GameObject* object = player.get();
    addToField(std::move(player), ObjectType::Player, 100.0f, transformAt(0.0f, 0.0f, 0.0f), shape);
    // The runner never sleeps and never tips over.
    object->rigidBody->setActivationState(DISABLE_DEACTIVATION);
    object->rigidBody->setAngularFactor(btVector3(0, 0, 0));
}

// The two placement generators, built once per run from the seeds and drawn on by every play, so that
// a run started from the same seeds places every play alike.
struct PlacementGenerators {
    std::mt19937 tacklers;
    std::mt19937 powerUps;
};
PlacementGenerators placementGenerators;

// Five rows of eight at z = -10, -30, ..., -90 with base x = -10, -8, ..., 4, jittered by -3..3; from
// the first tackler whose fixed-sequence draw equals its place in the row, the row shifts 2 to +x.
// Logs each place and hands it to place(i, x, z) in tackler order.
template <typename PlaceTackler>
void placeTacklers(PlaceTackler&& place) {
    std::uniform_int_distribution<int> jitter(-3, 3);
    for (int b = 0; b < 40; b += 8) {
        int gap = 0;
        for (float a = 0.0f; a + static_cast<float>(b) < 40.0f && a < 8.0f; a += 1.0f) {
            const int r = nextPseudoRandom() % 4 + 1;
            if (static_cast<float>(r) == a) {
                gap = 2;
            }
            const float z = -10.0f - static_cast<float>(b) * 2.5f;
            const float x =
                static_cast<float>(jitter(placementGenerators.tacklers)) + 2.0f * a + static_cast<float>(gap) - 10.0f;
            LOG_INFO(kSourceMain, "Creating enemy at position: " + std::to_string(x) + ", " + std::to_string(-1.0f) +
                                      ", " + std::to_string(z));
            place(static_cast<std::size_t>(a) + static_cast<std::size_t>(b), x, z);
        }
    }
}

void createTacklers(std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
    btCollisionShape* box = physicsWorld->createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    placeTacklers([&](std::size_t i, float x, float z) {
        const int id = static_cast<int>(i) + 2;
        auto tackler = makeGameObject(id, "Enemy_" + std::to_string(static_cast<float>(i)), glm::vec3(x, -1.0f, z));
        GameObject* object = tackler.get();
        object->rigidBody = physicsWorld->createRigidBody(1.0f, transformAt(x, -1.0f, z), box, object);
        object->rigidBody->setLinearVelocity(btVector3(0, 0, 0));
        object->type = ObjectType::Enemy;
        physicsWorld->addBody(object->rigidBody, kCollisionGroup, kCollisionMask);
        gameObjects.push_back(std::move(tackler));
        enemyControllers.push_back(std::make_unique<EnemyController>(x, z));
    });
}

// Boxes at z = -10, -23.5, -37, -50.5, -64 with whole-number x in [-5, 5], handed to place(k, x, z).
template <typename PlacePowerUp>
void placePowerUps(PlacePowerUp&& place) {
    std::uniform_int_distribution<int> across(-5, 5);
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        const float z = -10.0f - static_cast<float>(k) * 13.5f;
        const float x = static_cast<float>(across(placementGenerators.powerUps));
        place(k, x, z);
    }
}

void createPowerUps() {
    btCollisionShape* box = physicsWorld->createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    placePowerUps([&](std::size_t k, float x, float z) {
        auto powerUp = makeGameObject(static_cast<int>(k) + 2, "PowerUp_" + std::to_string(k), glm::vec3(x, -1.0f, z));
        GameObject* object = powerUp.get();
        addToField(std::move(powerUp), ObjectType::PowerUp, 0.0f, transformAt(x, -1.0f, z), box);
        // A solid power-up would stop a runner who walks into it at the touching distance, where no contact
        // counts, so that he could lean on it for ever without picking it up; bodies pass into it instead.
        object->rigidBody->setCollisionFlags(object->rigidBody->getCollisionFlags() |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    });
}

// Moves an existing object's body to the place, at rest, back in the world.
void placeAtRest(GameObject& object, float x, float y, float z) {
    physicsWorld->placeBodyAtRest(object.rigidBody, transformAt(x, y, z), kCollisionGroup, kCollisionMask);
    object.position = glm::vec3(x, y, z);
    object.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void createEndzone() {
    auto endzone = makeGameObject(999, "Endzone", glm::vec3(0.0f));
    // 53 wide, 6 high, 20 deep: z from -100 to -120.
    btCollisionShape* shape = physicsWorld->createBoxShape(btVector3(26.5f, 3.0f, 10.0f));
    GameObject* object = endzone.get();
    addToField(std::move(endzone), ObjectType::Endzone, 0.0f, transformAt(0.0f, 0.0f, -110.0f), shape);
    // Bodies pass through the end zone while their contacts are still reported.
    object->rigidBody->setCollisionFlags(object->rigidBody->getCollisionFlags() |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
}  // namespace

PlacementSeeds randomPlacementSeeds() {
    std::random_device device;
    PlacementSeeds seeds;
    seeds.tacklers = device();
    seeds.powerUps = device();
    return seeds;
}

PlacementSeeds placementSeedsFrom(std::uint32_t seed) {
    // The seed sequence's mixing is fixed by the standard, so neighbouring numbers give unrelated seeds.
    std::seed_seq sequence{seed};
    std::array<std::uint32_t, 2> values{};
    sequence.generate(values.begin(), values.end());
    PlacementSeeds seeds;
    seeds.tacklers = values[0];
    seeds.powerUps = values[1];
    return seeds;
}

void createPhysicsWorld() {
    physicsWorld = std::make_unique<PhysicsWorld>();
    if (!physicsWorld->initialize()) {
        std::cerr << "Failed to initialize physics!" << std::endl;
    }
    physicsWorld->setCollisionCallback([](void* userObjectA, void* userObjectB, btVector3, btVector3) {
        handleCollision(static_cast<GameObject*>(userObjectA), static_cast<GameObject*>(userObjectB));
    });
}

void createGround() {
    auto ground = makeGameObject(0, "Ground", glm::vec3(0.0f));
    btCollisionShape* shape = physicsWorld->createStaticPlaneShape(btVector3(0, 1, 0), 0.0f);
    addToField(std::move(ground), ObjectType::Ground, 0.0f, transformAt(0.0f, -1.4f, 0.0f), shape);
}

void createFieldObjects(std::vector<std::unique_ptr<EnemyController>>& enemyControllers, PlacementSeeds seeds) {
    placementGenerators.tacklers.seed(seeds.tacklers);
    placementGenerators.powerUps.seed(seeds.powerUps);
    startTime = std::chrono::steady_clock::now();
    createPlayer();
    createTacklers(enemyControllers);
    createPowerUps();
    createEndzone();
}

void startNewPlay(std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
    LOG_INFO(kSourceMain, "New play");
    resetGameState();
    placeAtRest(*gameObjects[kPlayerIndex], 0.0f, 0.0f, 0.0f);
    placeTacklers([&](std::size_t i, float x, float z) {
        placeAtRest(*gameObjects[kFirstTacklerIndex + i], x, -1.0f, z);
        // The old state goes first, so that no two scripts of one tackler ever live side by side.
        enemyControllers[i].reset();
        enemyControllers[i] = std::make_unique<EnemyController>(x, z);
    });
    placePowerUps([&](std::size_t k, float x, float z) { placeAtRest(*gameObjects[kFirstPowerUpIndex + k], x, -1.0f, z); });
}

void destroyGameObjects() { gameObjects.clear(); }

void destroyPhysicsWorld() { physicsWorld.reset(); }
