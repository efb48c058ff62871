/*
 * Checks the test that lets spheres outside the view be skipped, first on chosen spheres and then
 * on random ones. The random test compares the frustum's answer with a separate check of single
 * points in clip space, using the same view-projection matrix for both.
 */
#include "scene/view_frustum.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <mxt.h>

#include <cmath>
#include <random>

namespace {
// The game's default camera with the runner at the start line.
glm::mat4 startLineViewProjection() {
    const glm::mat4 projection = mxtCreatePerspectiveProjection(1.0471976f, 1.0f, 0.1f, 100.0f);
    return mxtComputeFollowView(glm::vec3(0.0f), projection).viewProjection;
}

// Vulkan's clip volume has x and y from -w to w and depth from 0 to w. No division is needed, and
// a point with negative w fails at the first comparison.
bool clipPointInside(const glm::mat4& viewProjection, glm::vec3 point) {
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    return std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w && clip.z >= 0.0f && clip.z <= clip.w;
}

TEST(IsOutsideFrustum, SpheresAroundTheStartLineView) {
    const ViewFrustum frustum = viewFrustumOf(startLineViewProjection());
    // The view is about 0.58 times the depth wide to each side: 5.8 at depth 10, which leaves out
    // the tree at x = -29, but 34.6 at depth 60, which takes it in.
    const struct {
        const char* what;
        BoundingSphere sphere;
        bool outside;
    } cases[] = {
        {"straight ahead", {{0, 0, -50}, 1}, false},
        {"behind the eye", {{0, 0, 5}, 1}, true},
        {"beyond the far plane", {{0, 0, -110}, 1}, true},
        {"reaching over the far plane", {{0, 0, -100.5f}, 1}, false},
        {"a tree beside the first rows", {{-29, 2, -10}, 4}, true},
        {"a tree beside the far rows", {{-29, 2, -60}, 4}, false},
        {"far above the view", {{0, 100, -20}, 5}, true},
        {"straddling the left edge", {{-11.6f, 0, -20}, 1}, false},
        {"around the eye", {{0, 0, 0.15f}, 0.5f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOutsideFrustum(frustum, c.sphere), c.outside) << c.what;
    }
}

// A sphere is only ever called outside when no point of it lands in the clip volume.
TEST(IsOutsideFrustum, NoPointOfASkippedSphereIsInTheView) {
    const glm::mat4 viewProjection = startLineViewProjection();
    const ViewFrustum frustum = viewFrustumOf(viewProjection);
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> across(-120.0f, 120.0f);
    std::uniform_real_distribution<float> size(0.01f, 10.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int skipped = 0;
    for (int sphereNumber = 0; sphereNumber < 2000; ++sphereNumber) {
        // Braces fix the order of the generator calls from left to right.
        const BoundingSphere sphere{{across(generator), across(generator) * 0.2f, across(generator)}, size(generator)};
        // A kept sphere proves nothing wrong, as keeping an unseen one merely costs a draw.
        if (!isOutsideFrustum(frustum, sphere)) {
            continue;
        }
        ++skipped;
        for (int pointNumber = 0; pointNumber < 200; ++pointNumber) {
            const glm::vec3 direction(unit(generator), unit(generator), unit(generator));
            // The cube root spreads points evenly through the volume: half the radius holds an
            // eighth of it, and cbrt(0.125) = 0.5.
            const float reach = sphere.radius * std::cbrt(std::abs(unit(generator)));
            // The small offset avoids normalising a zero vector, whose NaN would count as not
            // inside and pass unnoticed.
            const glm::vec3 point = sphere.centre + glm::normalize(direction + glm::vec3(1e-6f)) * reach;
            ASSERT_FALSE(clipPointInside(viewProjection, point))
                << "sphere (" << sphere.centre.x << ", " << sphere.centre.y << ", " << sphere.centre.z << ") r "
                << sphere.radius;
        }
    }
    // Without this, a function that never skips a sphere would pass.
    EXPECT_GT(skipped, 1000);
}
}  // namespace
