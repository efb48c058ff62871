#pragma once
// The runner's held keys, read from the window once per frame.
#include "game/player_control.h"

struct GLFWwindow;

// Reads W, A, S, D, J, K and F as held now; the only place the game asks the window system for keys.
PlayerKeys readPlayerKeys(GLFWwindow* window);
