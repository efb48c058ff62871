#pragma once
// The runner's held keys, read from the window once per frame.
#include "game/player_control.h"

#include <functional>

struct GLFWwindow;

// The held keys from a query of GLFW key codes: W, A, S, D or the arrows, J, K and F.
PlayerKeys playerKeysFrom(const std::function<bool(int key)>& isDown);

// The held keys now; the only place the game asks the window system for keys.
PlayerKeys readPlayerKeys(GLFWwindow* window);
