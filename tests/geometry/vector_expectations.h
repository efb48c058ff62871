/*
 * Both overloads return an AssertionResult, so a failed EXPECT_TRUE prints the two vectors instead
 * of just "false".
 */
#pragma once
// Component-wise comparisons of glm vectors for the geometry tests, tolerant to float rounding.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <gtest/gtest.h>

inline constexpr float kTolerance = 1e-5f;

inline testing::AssertionResult vectorsNear(glm::vec3 actual, glm::vec3 expected, float tolerance = kTolerance) {
    for (int axis = 0; axis < 3; ++axis) {
        // Written as a negated <= so that a NaN component, for which every ordered comparison is
        // false, counts as a mismatch.
        if (!(std::abs(actual[axis] - expected[axis]) <= tolerance)) {
            return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                               << ") is not (" << expected.x << ", " << expected.y << ", "
                                               << expected.z << ")";
        }
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult vectorsNear(glm::vec2 actual, glm::vec2 expected, float tolerance = kTolerance) {
    // The added zeros always match, so only x and y decide.
    return vectorsNear(glm::vec3(actual, 0.0f), glm::vec3(expected, 0.0f), tolerance);
}
