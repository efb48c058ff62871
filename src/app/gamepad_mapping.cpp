/*
 * Turns a raw GLFW pad state into a steering vector and a list of held buttons, adding the left
 * stick and the D-pad on each axis.
 */
#include "app/gamepad_mapping.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace {
// Rescales the travel beyond the dead zone to start from 0, so steering does not jump at its edge:
// with a dead zone of 0.2, an axis at -0.6 would give -0.5.
float pastDeadZone(float axis) {
    const float travel = (std::abs(axis) - kPadDeadZone) / (1.0f - kPadDeadZone);
    return travel <= 0.0f ? 0.0f : std::copysign(std::min(travel, 1.0f), axis);
}

// Opposite directions held together cancel to 0.
float dpadAxis(const GLFWgamepadstate& state, int negative, int positive) {
    return (state.buttons[positive] == GLFW_PRESS ? 1.0f : 0.0f) - (state.buttons[negative] == GLFW_PRESS ? 1.0f : 0.0f);
}
}  // namespace

PadFrame padFrameFrom(const GLFWgamepadstate& state) {
    PadFrame frame;
    const float x = pastDeadZone(state.axes[GLFW_GAMEPAD_AXIS_LEFT_X]) +
                    dpadAxis(state, GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    const float y = pastDeadZone(state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]) +
                    dpadAxis(state, GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    // Stick and D-pad pushed the same way could add up to 2, hence the clamp on each axis.
    frame.steer = glm::vec2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
    for (int button = 0; button < kPadButtonCount; ++button) {
        frame.buttonsDown[static_cast<std::size_t>(button)] = state.buttons[button] == GLFW_PRESS;
    }
    return frame;
}
