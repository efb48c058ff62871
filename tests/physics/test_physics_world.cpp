#include "physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
btTransform at(float x, float y, float z) {
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(x, y, z));
    return transform;
}

struct Report {
    void* a;
    void* b;
};

// A world without gravity holding the plane y = 0, so a box stays where it is put.
class FloorWorld : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(physics.initialize());
        physics.world()->setGravity(btVector3(0, 0, 0));
        floor = physics.createRigidBody(0, at(0, 0, 0), physics.createStaticPlaneShape(btVector3(0, 1, 0), 0), nullptr);
        physics.addBody(floor, 1, 1);
        box = physics.createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
        physics.setCollisionCallback([this](void* a, void* b, btVector3, btVector3) { reports.push_back({a, b}); });
    }

    // A unit box whose bottom is `gap` above the floor (negative: sunk into it).
    btRigidBody* addBox(float gap, void* userObject) {
        btRigidBody* body = physics.createRigidBody(1, at(0, 0.5f + gap, 0), box, userObject);
        physics.addBody(body, 1, 1);
        return body;
    }

    PhysicsWorld physics;
    btRigidBody* floor = nullptr;
    btCollisionShape* box = nullptr;
    std::vector<Report> reports;
};

TEST_F(FloorWorld, OnlyPenetratingContactsAreReported) {
    int marker = 0;
    const struct {
        float gap;
        bool reported;
    } cases[] = {{0.02f, false}, {-0.1f, true}};
    for (const auto& c : cases) {
        reports.clear();
        btRigidBody* body = addBox(c.gap, &marker);
        physics.step(1.0f / 60.0f, 10);
        EXPECT_EQ(!reports.empty(), c.reported) << "gap " << c.gap;
        for (const Report& report : reports) {
            // The floor has no user object; the contact is still reported, with a null on its side.
            EXPECT_TRUE((report.a == &marker && report.b == nullptr) || (report.a == nullptr && report.b == &marker));
        }
        physics.removeBody(body);
    }
}

TEST_F(FloorWorld, EveryReportRepeatsTheContactsThatLast) {
    int marker = 0;
    addBox(-0.1f, &marker);
    physics.step(1.0f / 60.0f, 10);
    const std::size_t fromStep = reports.size();
    ASSERT_GT(fromStep, 0u);
    physics.reportContacts();
    EXPECT_EQ(reports.size(), 2 * fromStep);
}

// The first callback takes both boxes out of the world, which releases their manifolds; the report
// still delivers every contact it found, and the next report finds none.
TEST_F(FloorWorld, CallbackMayRemoveBodiesWhileContactsAreReported) {
    int first = 1;
    int second = 2;
    btRigidBody* bodies[] = {addBox(-0.1f, &first), addBox(-0.1f, &second)};
    bodies[1]->setWorldTransform(at(5, 0.4f, 0));
    std::vector<void*> seen;
    physics.setCollisionCallback([&](void* a, void* b, btVector3, btVector3) {
        seen.push_back(a != nullptr ? a : b);
        physics.removeBody(bodies[0]);
        physics.removeBody(bodies[1]);
    });
    physics.step(1.0f / 60.0f, 10);
    EXPECT_NE(std::find(seen.begin(), seen.end(), &first), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &second), seen.end());
    EXPECT_EQ(physics.world()->getNumCollisionObjects(), 1);
    seen.clear();
    physics.reportContacts();
    EXPECT_TRUE(seen.empty());
}

// Half a second asks for 30 sub-steps of 1/60 s; only ten run, so the body covers 1/6 s of motion.
TEST_F(FloorWorld, StepWithoutCallbackMovesBodiesByAtMostTenSubSteps) {
    physics.setCollisionCallback(nullptr);
    btRigidBody* body = addBox(2.0f, nullptr);
    body->setLinearVelocity(btVector3(0, 0, -6));
    physics.step(0.5f, 10);
    EXPECT_NEAR(body->getWorldTransform().getOrigin().z(), -1.0f, 1e-4f);
}

TEST_F(FloorWorld, BodyNeverAddedTakesNoPart) {
    int marker = 0;
    btRigidBody* body = physics.createRigidBody(1, at(0, 0.4f, 0), box, &marker);
    body->setLinearVelocity(btVector3(0, 0, -6));
    physics.step(0.5f, 10);
    EXPECT_TRUE(reports.empty());
    EXPECT_FLOAT_EQ(body->getWorldTransform().getOrigin().z(), 0.0f);
}

// Never initialised is the state a failed start leaves behind.
TEST(PhysicsWorld, WorldThatDidNotStartIsInertButMakesShapesAndBodies) {
    PhysicsWorld physics;
    int calls = 0;
    physics.setCollisionCallback([&](void*, void*, btVector3, btVector3) { ++calls; });
    btCollisionShape* box = physics.createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody* first = physics.createRigidBody(1, at(0, 0, 0), box, nullptr);
    btRigidBody* second = physics.createRigidBody(1, at(0, 0.2f, 0), box, nullptr);
    ASSERT_NE(first, nullptr);
    physics.addBody(first, 1, 1);
    physics.addBody(second, 1, 1);
    physics.addBody(nullptr, 1, 1);
    physics.step(0.016f, 10);
    physics.reportContacts();
    physics.removeBody(first);
    EXPECT_EQ(physics.world(), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(first->getWorldTransform().getOrigin().y(), 0.0f);
}

// The sanitizer build's leak check shows whether the removed body and its motion state were released.
TEST(PhysicsWorld, CleanupReleasesRemovedBodiesAndLeavesAnInertWorld) {
    PhysicsWorld physics;
    ASSERT_TRUE(physics.initialize());
    btRigidBody* body = physics.createRigidBody(1, at(0, 0, 0), physics.createBoxShape(btVector3(1, 1, 1)), nullptr);
    physics.addBody(body, 1, 1);
    physics.removeBody(body);
    physics.cleanup();
    EXPECT_EQ(physics.world(), nullptr);
    physics.step(0.016f, 10);
}

TEST(PhysicsWorld, MassGivesADynamicBodyAndZeroAStaticOne) {
    PhysicsWorld physics;
    btCollisionShape* box = physics.createBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(physics.createRigidBody(0, at(0, 0, 0), box, nullptr)->isStaticObject());
    btRigidBody* dynamic = physics.createRigidBody(2, at(0, 0, 0), box, nullptr);
    EXPECT_FALSE(dynamic->isStaticOrKinematicObject());
    EXPECT_GT(dynamic->getLocalInertia().x(), 0.0f);
}
}  // namespace
