/*
 * Holds the display switches as process-wide variables and changes them, along with the pause and
 * new-play flags, when keys are released. Once installGameKeyCallback has registered
 * handleGameKey, GLFW calls it for the window's key events.
 */
#include "view/render_switches.h"

#include "core/window_callback_errors.h"
#include "game/game_state.h"

#include <GLFW/glfw3.h>

int wireframeMode = 0;
int cullModeIndex = 0;
bool showNormals = false;
bool showTexcoords = false;

void resetRenderSwitches() {
    wireframeMode = 0;
    cullModeIndex = 0;
    showNormals = false;
    showTexcoords = false;
}

void handleGameKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    runWindowCallback([&] {
        // Presses and repeats are ignored, so holding a key down changes nothing until it is let
        // go, and then only once.
        if (action != GLFW_RELEASE) {
            return;
        }
        switch (key) {
            case GLFW_KEY_ESCAPE: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
            case GLFW_KEY_F1: wireframeMode = 1 - wireframeMode; break;
            // Cycles through 0, 1, 2 and back to 0.
            case GLFW_KEY_F2: cullModeIndex = (cullModeIndex + 1) % 3; break;
            case GLFW_KEY_N: showNormals = !showNormals; break;
            case GLFW_KEY_T: showTexcoords = !showTexcoords; break;
            case GLFW_KEY_P: gamePaused = !gamePaused; break;
            case GLFW_KEY_R: newPlayRequested = true; break;
            default: break;
        }
    });
}

void installGameKeyCallback(GLFWwindow* window) {
    glfwSetKeyCallback(window, handleGameKey);
}
