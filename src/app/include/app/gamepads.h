#pragma once
// The pads GLFW's gamepad layout knows, followed once a frame after the events are polled: which are
// connected, in the order they came, and the input of the first of them, the one that plays.
#include "app/gamepad_mapping.h"
#include "app/key_table.h"

#include <array>
#include <string>
#include <vector>

inline constexpr int kJoystickCount = 16;  // GLFW_JOYSTICK_LAST + 1

struct PadChange {
    int joystick = 0;
    bool connected = false;  // false: removed
};

// Follows the pads present now: those gone leave connected, keeping the others' order, and new ones join
// its end in id order. Returns the changes, removals first.
std::vector<PadChange> followPadConnections(std::vector<int>& connected,
                                            const std::array<bool, kJoystickCount>& presentNow);

// The run's pads; a fresh value knows none.
struct Gamepads {
    std::vector<int> connected;                     // joystick ids in the order they connected; the first plays
    std::array<std::string, kJoystickCount> names;  // taken at the connection, to name a pad once it is gone
    int playing = -1;                               // the pad whose buttons are in buttons
    PadButtons buttons;                             // the playing pad's buttons at the last poll
};

// Follows the connections, logging "Gamepad connected: NAME" or "Gamepad removed: NAME" for each change,
// appends the playing pad's commands to commands and returns its frame; with no pad, a frame of nothing.
PadFrame pollGamepads(Gamepads& pads, float secondsSinceLastPoll, std::vector<Command>& commands);
