#pragma once
// The game's owner of one Bullet rigid-body world: shapes, bodies, stepping and contact reports.
// Gravity is (0, -9.81, 0); the world knows nothing of the game, a body's user pointer is opaque here.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <vector>

// Receives one penetrating contact point: the two bodies' user pointers, the point on A, the normal on B.
using CollisionCallback = std::function<void(void* userObjectA, void* userObjectB, btVector3 pointOnA, btVector3 normalOnB)>;

// The sub-step the world advances in unless told otherwise.
inline constexpr float kFixedSubStepSeconds = 1.0f / 60.0f;

class PhysicsWorld {
public:
    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Builds the library objects and sets gravity; on failure writes "Physics initialization failed: "
    // to standard error, releases what was built and returns false, leaving the world inert.
    bool initialize();
    // Releases every body, motion state, shape and library object; the world is inert afterwards.
    void cleanup();

    // Shapes are owned by the world and may be shared by many bodies; they work without initialize.
    btCollisionShape* createBoxShape(const btVector3& halfExtents);
    btCollisionShape* createCapsuleShape(float radius, float height);
    btCollisionShape* createStaticPlaneShape(const btVector3& normal, float planeConstant);

    // A new body, owned by the world until cleanup, not yet simulated; mass 0 makes it static.
    btRigidBody* createRigidBody(float mass, const btTransform& startTransform, btCollisionShape* shape, void* userObject);
    // Both ignore a null body and do nothing on an inert world.
    void addBody(btRigidBody* body, int group, int mask);
    void removeBody(btRigidBody* body);
    // Puts the body at the transform, at rest, and (back) into the world with the group and mask; the
    // contacts it had are dropped. On an inert world only the body is moved.
    void placeBodyAtRest(btRigidBody* body, const btTransform& transform, int group, int mask);

    // Replaces the callback that reportContacts calls.
    void setCollisionCallback(CollisionCallback callback);
    // Advances the world in fixed sub-steps (1/60 s unless given), at most maxSubSteps of them, and
    // reports contacts after each sub-step (once if none ran).
    void step(float deltaSeconds, int maxSubSteps, float subStepSeconds = kFixedSubStepSeconds);
    // Calls the callback once per contact point with negative distance; the callback may remove bodies.
    void reportContacts();

    btDiscreteDynamicsWorld* world() const { return dynamicsWorld.get(); }

private:
    struct ContactReport {
        void* userObjectA;
        void* userObjectB;
        btVector3 pointOnA;
        btVector3 normalOnB;
    };

    static void afterSubStep(btDynamicsWorld* world, btScalar subStepSeconds);

    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamicsWorld;
    std::vector<std::unique_ptr<btCollisionShape>> collisionShapes;
    // Every body made here, in or out of the world, so that removed bodies are still released.
    std::vector<std::unique_ptr<btRigidBody>> rigidBodies;
    std::vector<std::unique_ptr<btMotionState>> motionStates;
    CollisionCallback collisionCallback;
    int subStepsRun = 0;  // sub-steps of the step in progress
};
