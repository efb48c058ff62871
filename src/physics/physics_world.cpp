/*
 * Runs a Bullet world from construction to teardown and turns its contact manifolds into callback
 * calls. The library objects hold raw pointers to each other, so building goes from collision
 * configuration to world and teardown goes the other way. Stepping hands control to Bullet, which
 * calls back after each sub-step, and that callback gathers the contacts and passes them on.
 * Shapes, bodies and motion states stay in the owner's lists whether or not a body is being
 * simulated.
 */
#include "physics/physics_world.h"

#include <exception>
#include <iostream>
#include <utility>

PhysicsWorld::~PhysicsWorld() { cleanup(); }

// Bullet takes a plain function pointer, so this is static and finds its object through the user
// info registered in initialize. It runs inside stepSimulation, so collision callbacks do too.
void PhysicsWorld::afterSubStep(btDynamicsWorld* world, btScalar /*subStepSeconds*/) {
    auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
    ++self->subStepsRun;
    self->reportContacts();
}

bool PhysicsWorld::initialize() {
    try {
        collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>(btDefaultCollisionConstructionInfo());
        dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        dynamicsWorld = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                                  collisionConfiguration.get());
        dynamicsWorld->setGravity(btVector3(0, -9.81f, 0));
        // The world keeps this address, so the object must stay where it is while initialized.
        dynamicsWorld->setInternalTickCallback(&PhysicsWorld::afterSubStep, this);
        return true;
    } catch (const std::exception& error) {
        std::cerr << "Physics initialization failed: " << error.what() << std::endl;
        cleanup();
        return false;
    }
}

// Also clears up after a partly failed initialize, hence the null check; a second call finds
// nothing left to release.
void PhysicsWorld::cleanup() {
    if (dynamicsWorld) {
        // Removal shrinks the array, so walking from the end keeps every index still to be visited
        // valid.
        for (int i = dynamicsWorld->getNumCollisionObjects() - 1; i >= 0; --i) {
            dynamicsWorld->removeCollisionObject(dynamicsWorld->getCollisionObjectArray()[i]);
        }
    }
    // Bodies go before the motion states and shapes they point to, and the world before the
    // solver, broadphase and dispatcher it uses.
    rigidBodies.clear();
    motionStates.clear();
    collisionShapes.clear();
    dynamicsWorld.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    collisionConfiguration.reset();
}

btCollisionShape* PhysicsWorld::createBoxShape(const btVector3& halfExtents) {
    return collisionShapes.emplace_back(std::make_unique<btBoxShape>(halfExtents)).get();
}

// Bullet's height is the distance between the cap centres along Y: radius 0.5 and height 1 give a
// capsule 2 units tall.
btCollisionShape* PhysicsWorld::createCapsuleShape(float radius, float height) {
    return collisionShapes.emplace_back(std::make_unique<btCapsuleShape>(radius, height)).get();
}

btCollisionShape* PhysicsWorld::createStaticPlaneShape(const btVector3& normal, float planeConstant) {
    return collisionShapes.emplace_back(std::make_unique<btStaticPlaneShape>(normal, planeConstant)).get();
}

btRigidBody* PhysicsWorld::createRigidBody(float mass, const btTransform& startTransform, btCollisionShape* shape,
                                           void* userObject) {
    btVector3 localInertia(0, 0, 0);
    // With mass 0 the inertia stays zero, which Bullet treats as immovable.
    if (mass != 0.0f) {
        shape->calculateLocalInertia(mass, localInertia);
    }
    // The list holds pointers, so the raw pointer stays valid when the list grows.
    btMotionState* motionState = motionStates.emplace_back(std::make_unique<btDefaultMotionState>(startTransform)).get();
    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, localInertia);
    btRigidBody* body = rigidBodies.emplace_back(std::make_unique<btRigidBody>(info)).get();
    if (userObject != nullptr) {
        body->setUserPointer(userObject);
    }
    return body;
}

void PhysicsWorld::addBody(btRigidBody* body, int group, int mask) {
    if (dynamicsWorld && body != nullptr) {
        dynamicsWorld->addRigidBody(body, group, mask);
    }
}

// The body stays in rigidBodies, so its pointer remains valid and it can be added again.
void PhysicsWorld::removeBody(btRigidBody* body) {
    if (dynamicsWorld && body != nullptr) {
        dynamicsWorld->removeRigidBody(body);
    }
}

void PhysicsWorld::setCollisionCallback(CollisionCallback callback) { collisionCallback = std::move(callback); }

void PhysicsWorld::placeBodyAtRest(btRigidBody* body, const btTransform& transform, int group, int mask) {
    if (body == nullptr) {
        return;
    }
    // Taking the body out releases its contact manifolds, which would otherwise be reported again
    // by a frame too short for a sub-step.
    if (dynamicsWorld && body->isInWorld()) {
        dynamicsWorld->removeRigidBody(body);
    }
    const btVector3 zero(0, 0, 0);
    body->setWorldTransform(transform);
    // Bullet moves the motion state from the interpolation transform after every step, sub-step or not.
    body->setInterpolationWorldTransform(transform);
    if (body->getMotionState() != nullptr) {
        body->getMotionState()->setWorldTransform(transform);
    }
    // The interpolation velocities matter as well: Bullet extrapolates the motion state with them
    // between sub-steps, so old values would make the body appear to drift.
    body->setLinearVelocity(zero);
    body->setAngularVelocity(zero);
    body->setInterpolationLinearVelocity(zero);
    body->setInterpolationAngularVelocity(zero);
    body->clearForces();
    addBody(body, group, mask);
}

void PhysicsWorld::step(float deltaSeconds, int maxSubSteps, float subStepSeconds) {
    if (!dynamicsWorld) {
        return;
    }
    // Contacts are reported after every sub-step, so that a contact made and lost within one long step
    // still counts; a step too short for a sub-step reports the contacts it finds as they are.
    subStepsRun = 0;
    // Bullet carries leftover time over: from an empty remainder, 0.04 s at 1/60 s runs two
    // sub-steps, hence two reports, and keeps about 0.007 s. Time beyond maxSubSteps is dropped.
    dynamicsWorld->stepSimulation(deltaSeconds, maxSubSteps, subStepSeconds);
    if (subStepsRun == 0) {
        reportContacts();
    }
}

void PhysicsWorld::reportContacts() {
    if (!dynamicsWorld || !collisionCallback) {
        return;
    }
    // Gathered before any callback runs: a callback that removes a body releases its manifolds.
    std::vector<ContactReport> contacts;
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        void* userObjectA = manifold->getBody0()->getUserPointer();
        void* userObjectB = manifold->getBody1()->getUserPointer();
        const int pointCount = manifold->getNumContacts();
        for (int p = 0; p < pointCount; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Manifolds also keep points that are close but not touching: a distance of 0.01 or
            // exactly 0 is skipped, -0.02 is reported. One pair of bodies can yield several points
            // and so several calls.
            if (point.getDistance() < 0.0f) {
                contacts.push_back({userObjectA, userObjectB, point.getPositionWorldOnA(), point.m_normalWorldOnB});
            }
        }
    }
    for (const ContactReport& contact : contacts) {
        collisionCallback(contact.userObjectA, contact.userObjectB, contact.pointOnA, contact.normalOnB);
    }
}
