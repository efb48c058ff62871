/*
 * Checks that chooseNearestTacklers returns indices into the given positions, nearest first, at
 * most eight unless a third argument sets another limit.
 */
#include "audio/nearest_tacklers.h"

#include <gtest/gtest.h>

namespace {
TEST(ChooseNearestTacklers, KeepsTheEightNearestNearestFirst) {
    std::vector<glm::vec3> positions;
    for (int i = 0; i < 12; ++i) {
        // Tackler i stands 12 - i units ahead of the listener, so the last ones are the nearest.
        positions.push_back({0.0f, 0.0f, -static_cast<float>(12 - i)});
    }
    EXPECT_EQ(chooseNearestTacklers(positions, glm::vec3(0.0f)), (std::vector<std::size_t>{11, 10, 9, 8, 7, 6, 5, 4}));
}

TEST(ChooseNearestTacklers, FollowsTheListenerAndBreaksTiesByIndex) {
    const std::vector<glm::vec3> positions = {{5.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(chooseNearestTacklers(positions, glm::vec3(0.0f, 0.0f, 0.0f), 2), (std::vector<std::size_t>{2, 0}));
    // Seen from (-5, 0, 0) the distances are 10, 0 and about 5.1, so index 1 leads and index 2
    // follows.
    EXPECT_EQ(chooseNearestTacklers(positions, glm::vec3(-5.0f, 0.0f, 0.0f), 2), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(chooseNearestTacklers({}, glm::vec3(0.0f)), std::vector<std::size_t>{});
}
}  // namespace
