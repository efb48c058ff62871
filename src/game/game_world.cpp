#include "game/game_world.h"

#include "core/log.h"
#include "core/pseudo_random.h"
#include "game/game_rules.h"

#include <array>
#include <iostream>
#include <random>
#include <string>
#include <utility>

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
void addToField(GameField& field, std::unique_ptr<GameObject> object, ObjectType type, float mass,
                const btTransform& transform, btCollisionShape* shape) {
    object->rigidBody = field.physicsWorld->createRigidBody(mass, transform, shape, object.get());
    object->type = type;
    field.physicsWorld->addBody(object->rigidBody, kCollisionGroup, kCollisionMask);
    field.gameObjects.push_back(std::move(object));
}

void createPlayer(GameField& field) {
    auto player = makeGameObject(1, "Player", glm::vec3(0.0f));
    // Radius 0.1 and 3 between the cap centres: an upright capsule 3.2 tall.
    btCollisionShape* shape = field.physicsWorld->createCapsuleShape(0.1f, 3.0f);
    GameObject* object = player.get();
    addToField(field, std::move(player), ObjectType::Player, 100.0f, transformAt(0.0f, 0.0f, 0.0f), shape);
    // The runner never sleeps and never tips over.
    object->rigidBody->setActivationState(DISABLE_DEACTIVATION);
    object->rigidBody->setAngularFactor(btVector3(0, 0, 0));
}

// Five rows of eight at z = -10, -30, ..., -90 with base x = -10, -8, ..., 4, jittered by -3..3; from
// the first tackler whose fixed-sequence draw equals its place in the row, the row shifts 2 to +x.
// Logs each place and hands it to place(i, x, z) in tackler order.
template <typename PlaceTackler>
void placeTacklers(std::mt19937& generator, PlaceTackler&& place) {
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
                static_cast<float>(jitter(generator)) + 2.0f * a + static_cast<float>(gap) - 10.0f;
            LOG_INFO(kSourceMain, "Creating enemy at position: " + std::to_string(x) + ", " + std::to_string(-1.0f) +
                                      ", " + std::to_string(z));
            place(static_cast<std::size_t>(a) + static_cast<std::size_t>(b), x, z);
        }
    }
}

void createTacklers(GameField& field, EnemyControllerList& enemyControllers) {
    PhysicsWorld& world = *field.physicsWorld;
    btCollisionShape* box = world.createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    placeTacklers(field.placementGenerators.tacklers, [&](std::size_t i, float x, float z) {
        const int id = static_cast<int>(i) + 2;
        auto tackler = makeGameObject(id, "Enemy_" + std::to_string(static_cast<float>(i)), glm::vec3(x, -1.0f, z));
        GameObject* object = tackler.get();
        object->rigidBody = world.createRigidBody(1.0f, transformAt(x, -1.0f, z), box, object);
        object->rigidBody->setLinearVelocity(btVector3(0, 0, 0));
        object->type = ObjectType::Enemy;
        world.addBody(object->rigidBody, kCollisionGroup, kCollisionMask);
        field.gameObjects.push_back(std::move(tackler));
        enemyControllers.push_back(std::make_unique<EnemyController>(x, z));
    });
}

// Boxes at z = -10, -23.5, -37, -50.5, -64 with whole-number x in [-5, 5], handed to place(k, x, z).
template <typename PlacePowerUp>
void placePowerUps(std::mt19937& generator, PlacePowerUp&& place) {
    std::uniform_int_distribution<int> across(-5, 5);
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        const float z = -10.0f - static_cast<float>(k) * 13.5f;
        const float x = static_cast<float>(across(generator));
        place(k, x, z);
    }
}

void createPowerUps(GameField& field) {
    btCollisionShape* box = field.physicsWorld->createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    placePowerUps(field.placementGenerators.powerUps, [&](std::size_t k, float x, float z) {
        auto powerUp = makeGameObject(static_cast<int>(k) + 2, "PowerUp_" + std::to_string(k), glm::vec3(x, -1.0f, z));
        GameObject* object = powerUp.get();
        addToField(field, std::move(powerUp), ObjectType::PowerUp, 0.0f, transformAt(x, -1.0f, z), box);
        // A solid power-up would stop a runner who walks into it at the touching distance, where no contact
        // counts, so that he could lean on it for ever without picking it up; bodies pass into it instead.
        object->rigidBody->setCollisionFlags(object->rigidBody->getCollisionFlags() |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    });
}

// Moves an existing object's body to the place, at rest, back in the world.
void placeAtRest(PhysicsWorld& world, GameObject& object, float x, float y, float z) {
    world.placeBodyAtRest(object.rigidBody, transformAt(x, y, z), kCollisionGroup, kCollisionMask);
    object.position = glm::vec3(x, y, z);
    object.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void createEndzone(GameField& field) {
    auto endzone = makeGameObject(999, "Endzone", glm::vec3(0.0f));
    // 53 wide, 6 high, 20 deep: z from -100 to -120.
    btCollisionShape* shape = field.physicsWorld->createBoxShape(btVector3(26.5f, 3.0f, 10.0f));
    GameObject* object = endzone.get();
    addToField(field, std::move(endzone), ObjectType::Endzone, 0.0f, transformAt(0.0f, 0.0f, -110.0f), shape);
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

void createPhysicsWorld(GameSession& game) {
    game.field.physicsWorld = std::make_unique<PhysicsWorld>();
    PhysicsWorld* world = game.field.physicsWorld.get();
    if (!world->initialize()) {
        std::cerr << "Failed to initialize physics!" << std::endl;
    }
    world->setCollisionCallback([&game, world](void* userObjectA, void* userObjectB, btVector3, btVector3) {
        handleCollision(game.play, game.events, world, static_cast<GameObject*>(userObjectA),
                        static_cast<GameObject*>(userObjectB));
    });
}

void createGround(GameField& field) {
    auto ground = makeGameObject(0, "Ground", glm::vec3(0.0f));
    btCollisionShape* shape = field.physicsWorld->createStaticPlaneShape(btVector3(0, 1, 0), 0.0f);
    addToField(field, std::move(ground), ObjectType::Ground, 0.0f, transformAt(0.0f, -1.4f, 0.0f), shape);
}

void createFieldObjects(GameSession& game, PlacementSeeds seeds) {
    GameField& field = game.field;
    field.placementGenerators.tacklers.seed(seeds.tacklers);
    field.placementGenerators.powerUps.seed(seeds.powerUps);
    field.startTime = std::chrono::steady_clock::now();
    createPlayer(field);
    createTacklers(field, game.enemyControllers);
    createPowerUps(field);
    createEndzone(field);
}

void startNewPlay(GameSession& game) {
    LOG_INFO(kSourceMain, "New play");
    game.play = PlayState{};
    GameField& field = game.field;
    PhysicsWorld& world = *field.physicsWorld;
    GameObjectList& objects = field.gameObjects;
    EnemyControllerList& enemyControllers = game.enemyControllers;
    placeAtRest(world, *objects[kPlayerIndex], 0.0f, 0.0f, 0.0f);
    placeTacklers(field.placementGenerators.tacklers, [&](std::size_t i, float x, float z) {
        placeAtRest(world, *objects[kFirstTacklerIndex + i], x, -1.0f, z);
        // The old state goes first, so that no two scripts of one tackler ever live side by side.
        enemyControllers[i].reset();
        enemyControllers[i] = std::make_unique<EnemyController>(x, z);
    });
    placePowerUps(field.placementGenerators.powerUps, [&](std::size_t k, float x, float z) {
        placeAtRest(world, *objects[kFirstPowerUpIndex + k], x, -1.0f, z);
    });
    game.events.push_back({GameEventKind::NewPlay, objects[kPlayerIndex]->position, game.play.truckMoves});
}
