/*
 * Checks the spheres that enclose meshes: one built from a mesh's positions, one carried along by
 * a model matrix, and one that holds a mesh however it is turned about the y axis. Expected
 * centres and radii are worked out by hand where the shape allows it. A shared helper tests
 * containment by moving each mesh position with the same matrix and measuring its distance from
 * the centre.
 */
#include "geometry/bounding_sphere.h"

#include "geometry/primitives.h"
#include "geometry/tree.h"
#include "geometry/vector_expectations.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {
// Stops at the first position outside and names it. The slack is relative to the radius, so a
// sphere of radius zero gets none, and a mesh without positions passes.
testing::AssertionResult holdsEveryPosition(const BoundingSphere& sphere, const GeometryData& mesh,
                                            const glm::mat4& model = glm::mat4(1.0f)) {
    for (const glm::vec3& position : mesh.positions) {
        const glm::vec3 world(model * glm::vec4(position, 1.0f));
        if (glm::distance(world, sphere.centre) > sphere.radius * (1.0f + 1e-6f)) {
            return testing::AssertionFailure() << "(" << world.x << ", " << world.y << ", " << world.z
                                               << ") lies outside radius " << sphere.radius;
        }
    }
    return testing::AssertionSuccess();
}

TEST(BoundingSphereOf, SphereMeshGetsItsOwnCentreAndRadius) {
    const BoundingSphere sphere = boundingSphereOf(createSphereGeometry(16, 16, 2.0f));
    EXPECT_TRUE(vectorsNear(sphere.centre, glm::vec3(0.0f)));
    EXPECT_NEAR(sphere.radius, 2.0f, 1e-5f);
}

// The tree leans to both sides and grows up from its foot, so its centre is well above the origin.
TEST(BoundingSphereOf, GameTreeLiesWhollyInsideItsSphere) {
    const GeometryData tree = createLSystemTreeGeometry("B[+B]B[-B]B");
    const BoundingSphere sphere = boundingSphereOf(tree);
    // Containment alone would also accept an oversized sphere around the origin, so the centre is
    // checked too.
    EXPECT_GT(sphere.centre.y, 1.0f);
    EXPECT_TRUE(holdsEveryPosition(sphere, tree));
}

TEST(BoundingSphereOf, MeshWithoutPositionsGivesAPointAtTheOrigin) {
    const BoundingSphere sphere = boundingSphereOf(GeometryData{});
    EXPECT_TRUE(vectorsNear(sphere.centre, glm::vec3(0.0f)));
    // An empty mesh must give this defined value rather than the result of averaging or bounding
    // nothing.
    EXPECT_EQ(sphere.radius, 0.0f);
}

// The power-up's matrix: translation, uniform scale and a half turn.
TEST(TransformSphere, FollowsTheModelMatrixAndItsScale) {
    GeometryData cylinder = createCylinderGeometry(12, 2.0f, 0.5f);
    for (glm::vec3& position : cylinder.positions) {
        // Moved off the axis so that the half turn shows in the centre; a cylinder on the axis
        // would hide a missing rotation.
        position += glm::vec3(3.0f, 0.0f, 0.0f);
    }
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 0.0f, -10.0f)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(0.2f)) *
                            glm::rotate(glm::mat4(1.0f), 3.1415927f, glm::vec3(0.0f, 1.0f, 0.0f));
    const BoundingSphere local = boundingSphereOf(cylinder);
    const BoundingSphere world = transformSphere(local, model);
    // The local centre at x = 3 turns to -3, shrinks to -0.6 and moves to 3.4.
    EXPECT_TRUE(vectorsNear(world.centre, glm::vec3(4.0f - 0.6f, 0.0f, -10.0f)));
    EXPECT_NEAR(world.radius, local.radius * 0.2f, 1e-6f);
    EXPECT_TRUE(holdsEveryPosition(world, cylinder, model));
}

TEST(SphereForAnyTurnAboutY, HoldsTheMeshAtEveryTurn) {
    GeometryData cylinder = createCylinderGeometry(12, 2.0f, 0.5f);
    for (glm::vec3& position : cylinder.positions) {
        position += glm::vec3(2.0f, 1.0f, -1.0f);
    }
    const BoundingSphere turning = sphereForAnyTurnAboutY(boundingSphereOf(cylinder));
    // A centre on the axis stays put under any turn. One left at the mesh's own centre would lose
    // the mesh by the half turn.
    EXPECT_EQ(turning.centre.x, 0.0f);
    EXPECT_EQ(turning.centre.z, 0.0f);
    // 6.3 is just over a full turn of about 6.283, so the steps of 0.1 go all the way round.
    for (float angle = 0.0f; angle < 6.3f; angle += 0.1f) {
        EXPECT_TRUE(holdsEveryPosition(turning, cylinder, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0))))
            << angle;
    }
}
}  // namespace
