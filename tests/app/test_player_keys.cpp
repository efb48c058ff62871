// The held keys, from a query that answers for chosen GLFW key codes.
#include "app/player_keys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>

namespace {
PlayerKeys keysDown(std::set<int> down) {
    return playerKeysFrom([&down](int key) { return down.contains(key); });
}

TEST(PlayerKeysFrom, ArrowsSteerLikeTheLetters) {
    const struct {
        int letter;
        int arrow;
        bool PlayerKeys::*held;
    } rows[] = {
        {GLFW_KEY_W, GLFW_KEY_UP, &PlayerKeys::forward},
        {GLFW_KEY_S, GLFW_KEY_DOWN, &PlayerKeys::back},
        {GLFW_KEY_A, GLFW_KEY_LEFT, &PlayerKeys::left},
        {GLFW_KEY_D, GLFW_KEY_RIGHT, &PlayerKeys::right},
    };
    for (const auto& row : rows) {
        for (const std::set<int>& down : {std::set{row.letter}, std::set{row.arrow}, std::set{row.letter, row.arrow}}) {
            const PlayerKeys keys = keysDown(down);
            EXPECT_EQ(keys.*row.held, true) << row.letter;
            // Only this key is down; the other fields stay at rest.
            EXPECT_EQ(keys.left + keys.right + keys.back + keys.forward + keys.up + keys.down + keys.truck, 1) << row.letter;
        }
    }
    EXPECT_TRUE(keysDown({GLFW_KEY_J}).up);
    EXPECT_TRUE(keysDown({GLFW_KEY_K}).down);
    EXPECT_TRUE(keysDown({GLFW_KEY_F}).truck);
}

// W and Up held together push as one key: the runner settles at one key's top speed.
TEST(PlayerKeysFrom, ALetterAndItsArrowTogetherCountAsOneKey) {
    RunnerControl one;
    RunnerControl both;
    for (int frame = 0; frame < 600; ++frame) {
        one = nextRunnerControl(one, keysDown({GLFW_KEY_W}), 1.0f / 60.0f).control;
        both = nextRunnerControl(both, keysDown({GLFW_KEY_W, GLFW_KEY_UP}), 1.0f / 60.0f).control;
    }
    EXPECT_NEAR(both.velocity.z, -12.5f, 1e-3f);
    EXPECT_EQ(both.velocity, one.velocity);
}
}  // namespace
