#pragma once
// The window system: GLFW's error reporting, its initialisation and the game's one window.
#include "app/settings.h"

struct GLFWwindow;

// Writes "GLFW error <code>: <description>" and a newline to standard output; changes no state.
void printGlfwError(int errorCode, const char* description);

// Installs printGlfwError, then initialises GLFW; fatal "Failed to init GLFW" when that fails.
void initWindowSystem();

// A resizable window without a client API, full screen on the primary monitor when asked;
// fatal "No GLFW window created." when GLFW gives none or a side is negative. The caller destroys it.
GLFWwindow* createGameWindow(const WindowSettings& settings);
