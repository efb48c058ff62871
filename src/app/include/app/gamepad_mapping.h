#pragma once
// A pad's state as the frame's input. GLFW's gamepad layout: axes from -1 to 1 with the stick's up at -1,
// so the stick's y steers along the field like S and W (negative is towards the end zone).
#include "app/key_table.h"

#include <glm/vec2.hpp>

#include <array>

struct GLFWgamepadstate;

// Stick travel ignored around the centre, so that a worn stick at rest does not creep.
inline constexpr float kPadDeadZone = 0.2f;

struct PadFrame {
    glm::vec2 steer{0.0f};  // x across, y along the field; each -1 to 1, 1 being one key's full push
    std::array<bool, kPadButtonCount> buttonsDown{};
};

// The left stick past the dead zone, proportional from 0 at its edge to 1 at full deflection, plus the
// d-pad's full push, each axis clipped to one key's push; and which buttons are down.
PadFrame padFrameFrom(const GLFWgamepadstate& state);
