/*
 * Tracks which pads are connected, lets one of them play, and turns its state into steering for
 * the frame and commands for the queue. Each poll compares the pads present now with the
 * remembered list, picks the front one, and hands its buttons together with the elapsed time to
 * the command mapping.
 */
#include "app/gamepads.h"

#include "core/log.h"

#include <GLFW/glfw3.h>

#include <algorithm>

static_assert(GLFW_JOYSTICK_LAST + 1 == kJoystickCount);

// Keeps connected in order of arrival and reports removals before arrivals. With {2, 0} connected,
// pad 2 gone and pad 1 new, the list becomes {0, 1} and the changes are 2 removed, 1 added.
std::vector<PadChange> followPadConnections(std::vector<int>& connected,
                                            const std::array<bool, kJoystickCount>& presentNow) {
    std::vector<PadChange> changes;
    std::erase_if(connected, [&](int joystick) {
        const bool gone = !presentNow[static_cast<std::size_t>(joystick)];
        if (gone) {
            changes.push_back({joystick, false});
        }
        return gone;
    });
    for (int joystick = 0; joystick < kJoystickCount; ++joystick) {
        if (presentNow[static_cast<std::size_t>(joystick)] &&
            std::find(connected.begin(), connected.end(), joystick) == connected.end()) {
            connected.push_back(joystick);
            changes.push_back({joystick, true});
        }
    }
    return changes;
}

PadFrame pollGamepads(Gamepads& pads, float secondsSinceLastPoll, std::vector<Command>& commands) {
    std::array<bool, kJoystickCount> present{};
    for (int joystick = 0; joystick < kJoystickCount; ++joystick) {
        present[static_cast<std::size_t>(joystick)] = glfwJoystickIsGamepad(joystick) == GLFW_TRUE;
    }
    for (const PadChange& change : followPadConnections(pads.connected, present)) {
        // The name is remembered per slot because the removal message needs it once the pad is
        // gone.
        std::string& name = pads.names[static_cast<std::size_t>(change.joystick)];
        if (change.connected) {
            const char* gamepadName = glfwGetGamepadName(change.joystick);
            name = gamepadName != nullptr ? gamepadName : "unnamed pad";
            LOG_INFO(kSourceMain, "Gamepad connected: " + name);
        } else {
            LOG_INFO(kSourceMain, "Gamepad removed: " + name);
        }
    }
    // The pad connected longest plays; when it goes, the next in the list takes over.
    const int playing = pads.connected.empty() ? -1 : pads.connected.front();
    if (playing != pads.playing) {
        // A pad that takes over starts with every button up, so a button it holds acts as a press.
        pads.playing = playing;
        pads.buttons = PadButtons{};
    }
    GLFWgamepadstate state;
    if (playing < 0 || glfwGetGamepadState(playing, &state) != GLFW_TRUE) {
        return PadFrame{};
    }
    const PadFrame frame = padFrameFrom(state);
    // These join the queue that the key callbacks fill, so the frame loop applies both in the same
    // pass.
    for (const Command command : commandsForPadButtons(pads.buttons, frame.buttonsDown, secondsSinceLastPoll)) {
        commands.push_back(command);
    }
    return frame;
}
