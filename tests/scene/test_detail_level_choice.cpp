/*
 * Checks how a mesh detail level is picked from a viewing distance, and how such a distance
 * follows from a view-projection matrix and a bounding sphere. Each test walks a table whose
 * labels name the failing case. The distance can be zero or negative when the eye is inside or
 * past the sphere, and the choice must then be the full mesh.
 */
#include "scene/detail_level_choice.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <mxt.h>

#include <vector>

namespace {
// Angles are in radians. The pixel scale is half the height over the tangent of half the angle:
// 400 / tan 30° = 692.8, and 400 / tan 15° = 1492.8 for the narrower view.
constexpr float kSixtyDegrees = 1.0471976f;
constexpr float kThirtyDegrees = 0.5235988f;

glm::mat4 projectionOf(float fieldOfView) { return mxtCreatePerspectiveProjection(fieldOfView, 1.0f, 0.1f, 100.0f); }

// With the 60 degree camera on 800 pixels a unit at distance d spans 692.8 / d pixels, so a level of error e
// may be drawn from 1385.6 e on: 13.9, 27.7 and 55.4 for these levels.
const std::vector<DetailLevel> kLevels = {{0, 300, 0.0f}, {300, 150, 0.01f}, {450, 60, 0.02f}, {510, 30, 0.04f}};

TEST(ChooseDetailLevel, CoarsestLevelUnderHalfAPixel) {
    glm::mat4 flipped = projectionOf(kSixtyDegrees);
    // A projection for Vulkan often negates this entry because clip-space y points down; the sign
    // must not affect the size in pixels.
    flipped[1][1] = -flipped[1][1];
    // The other inputs move the switches. A height of 1600 doubles them to 27.7 and 55.4, so 28.5
    // gives level 1; half scale halves them to 6.9, 13.9 and 27.7, so 14.5 gives level 2. At 30
    // degrees the first switch lies at 29.9, between 28.5 and 31.
    const struct {
        const char* what;
        std::vector<DetailLevel> levels;
        float modelScale;
        float distance;
        glm::mat4 projection;
        std::uint32_t height;
        std::size_t level;
    } cases[] = {
        {"near keeps the full mesh", kLevels, 1.0f, 5.0f, projectionOf(kSixtyDegrees), 800, 0},
        {"just short of the first switch", kLevels, 1.0f, 13.0f, projectionOf(kSixtyDegrees), 800, 0},
        {"just past the first switch", kLevels, 1.0f, 14.5f, projectionOf(kSixtyDegrees), 800, 1},
        {"just short of the second switch", kLevels, 1.0f, 27.0f, projectionOf(kSixtyDegrees), 800, 1},
        {"just past the second switch", kLevels, 1.0f, 28.5f, projectionOf(kSixtyDegrees), 800, 2},
        {"far away takes the coarsest", kLevels, 1.0f, 1000.0f, projectionOf(kSixtyDegrees), 800, 3},
        {"twice the pixels, twice the distance", kLevels, 1.0f, 28.5f, projectionOf(kSixtyDegrees), 1600, 1},
        {"a model drawn at half size", kLevels, 0.5f, 14.5f, projectionOf(kSixtyDegrees), 800, 2},
        {"a narrower view magnifies", kLevels, 1.0f, 28.5f, projectionOf(kThirtyDegrees), 800, 0},
        {"a narrower view, farther", kLevels, 1.0f, 31.0f, projectionOf(kThirtyDegrees), 800, 1},
        {"a flipped y scale is the same", kLevels, 1.0f, 28.5f, flipped, 800, 2},
        {"the eye on the object", kLevels, 1.0f, 0.0f, projectionOf(kSixtyDegrees), 800, 0},
        {"the object around the eye", kLevels, 1.0f, -3.0f, projectionOf(kSixtyDegrees), 800, 0},
        {"only the full mesh", {{0, 300, 0.0f}}, 1.0f, 1000.0f, projectionOf(kSixtyDegrees), 800, 0},
        {"no levels at all", {}, 1.0f, 1000.0f, projectionOf(kSixtyDegrees), 800, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseDetailLevel(c.levels, c.modelScale, c.distance, c.projection, c.height), c.level) << c.what;
    }
}

// A camera at the origin looking down -z: distances are depths along the view, less the radius.
TEST(NearestViewDistance, DepthOfTheSpheresNearestPointAlongTheView) {
    // This view matrix is the identity, so the sphere centres below are already in eye space.
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 viewProjection = projectionOf(kSixtyDegrees) * view;
    // The sideways case tells depth from straight-line distance: depth gives 20 - 2 = 18, while
    // the distance to the centre, 20.8, would give 18.8. Behind the eye, -5 - 1 = -6.
    const struct {
        const char* what;
        BoundingSphere sphere;
        float distance;
    } cases[] = {
        {"straight ahead", {{0, 0, -20}, 2}, 18.0f},
        {"off to the side at the same depth", {{5, 3, -20}, 2}, 18.0f},
        {"around the eye", {{0, 0, -1}, 2}, -1.0f},
        {"behind the eye", {{0, 0, 5}, 1}, -6.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(nearestViewDistance(viewProjection, c.sphere), c.distance, 1e-4f) << c.what;
    }
}
}  // namespace
