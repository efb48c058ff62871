#include "app/player_keys.h"

#include <GLFW/glfw3.h>

namespace {
struct HeldKey {
    int key;                // GLFW_KEY_...
    bool PlayerKeys::*held;  // what it holds down
};

// The runner's held keys; the arrows steer like W, A, S and D, and two keys of one row held count as one.
constexpr HeldKey kHeldKeys[] = {
    {GLFW_KEY_A, &PlayerKeys::left},    {GLFW_KEY_LEFT, &PlayerKeys::left},
    {GLFW_KEY_D, &PlayerKeys::right},   {GLFW_KEY_RIGHT, &PlayerKeys::right},
    {GLFW_KEY_S, &PlayerKeys::back},    {GLFW_KEY_DOWN, &PlayerKeys::back},
    {GLFW_KEY_W, &PlayerKeys::forward}, {GLFW_KEY_UP, &PlayerKeys::forward},
    {GLFW_KEY_J, &PlayerKeys::up},      {GLFW_KEY_K, &PlayerKeys::down},
    {GLFW_KEY_F, &PlayerKeys::truck},
};
}  // namespace

PlayerKeys playerKeysFrom(const std::function<bool(int key)>& isDown) {
    PlayerKeys keys;
    for (const HeldKey& row : kHeldKeys) {
        keys.*row.held = keys.*row.held || isDown(row.key);
    }
    return keys;
}

PlayerKeys readPlayerKeys(GLFWwindow* window) {
    return playerKeysFrom([window](int key) { return glfwGetKey(window, key) == GLFW_PRESS; });
}
