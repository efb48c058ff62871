#include "app/player_keys.h"

#include <GLFW/glfw3.h>

PlayerKeys readPlayerKeys(GLFWwindow* window) {
    const auto down = [window](int key) { return glfwGetKey(window, key) == GLFW_PRESS; };
    PlayerKeys keys;
    keys.left = down(GLFW_KEY_A);
    keys.right = down(GLFW_KEY_D);
    keys.back = down(GLFW_KEY_S);
    keys.forward = down(GLFW_KEY_W);
    keys.up = down(GLFW_KEY_J);
    keys.down = down(GLFW_KEY_K);
    keys.truck = down(GLFW_KEY_F);
    return keys;
}
