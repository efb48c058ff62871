// A pad's state as the frame's input: steering, buttons and the commands they give.
#include "app/gamepad_mapping.h"

#include "app/gamepads.h"
#include "app/key_table.h"
#include "game/player_control.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {
// Deflection of the left stick, from -1 to 1 on each axis as GLFW reports it. Negative y is the
// stick pushed forward, and the defaults are a centred stick.
struct Axes {
    float x = 0.0f;
    float y = 0.0f;
};

// Builds a pad state from the left stick and the buttons held. The state starts zeroed, so a
// button that is not listed reads as released.
GLFWgamepadstate padState(Axes stick, std::initializer_list<int> buttonsDown = {}) {
    GLFWgamepadstate state{};
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = stick.x;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = stick.y;
    // The other axes are away from rest: they must steer nothing.
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 1.0f;
    // GLFW has a trigger at rest at -1, so this one is pulled all the way.
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = 1.0f;
    for (int button : buttonsDown) {
        state.buttons[button] = GLFW_PRESS;
    }
    return state;
}

TEST(PadFrameFrom, StickAndDpadSteerProportionallyUpToOneKeysPush) {
    // The expected values follow from a dead zone of 0.2 on each axis with the rest stretched to
    // the full range: 0.3 gives (0.3 - 0.2) / 0.8 = 0.125 and 0.6 gives 0.5. The d-pad adds a
    // whole -1 or 1, and the sum is held within -1 to 1. So stick and d-pad both forward give -1
    // rather than -2, and 0.5 against a d-pad at -1 leaves -0.5.
    const struct {
        const char* what;
        GLFWgamepadstate state;
        float x;
        float y;
    } cases[] = {
        {"at rest", padState({}), 0.0f, 0.0f},
        {"inside the dead zone", padState({0.2f, -0.19f}), 0.0f, 0.0f},
        {"just past it", padState({0.3f, 0.0f}), 0.125f, 0.0f},
        {"halfway past it, forward", padState({0.0f, -0.6f}), 0.0f, -0.5f},
        {"full deflection", padState({-1.0f, 1.0f}), -1.0f, 1.0f},
        {"d-pad up and right", padState({}, {GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT}), 1.0f, -1.0f},
        {"d-pad left and right cancel", padState({}, {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT}), 0.0f, 0.0f},
        {"stick and d-pad the same way push no harder", padState({0.0f, -1.0f}, {GLFW_GAMEPAD_BUTTON_DPAD_UP}), 0.0f, -1.0f},
        {"stick against the d-pad", padState({0.6f, 0.0f}, {GLFW_GAMEPAD_BUTTON_DPAD_LEFT}), -0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        const PadFrame frame = padFrameFrom(c.state);
        EXPECT_NEAR(frame.steer.x, c.x, 1e-6f) << c.what;
        EXPECT_NEAR(frame.steer.y, c.y, 1e-6f) << c.what;
    }
    // Both held buttons must show at their own GLFW index, and the loop checks that no other index
    // is set.
    const PadFrame pressed = padFrameFrom(padState({}, {GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_START}));
    for (int button = 0; button < kPadButtonCount; ++button) {
        EXPECT_EQ(pressed.buttonsDown[static_cast<std::size_t>(button)],
                  button == GLFW_GAMEPAD_BUTTON_A || button == GLFW_GAMEPAD_BUTTON_START)
            << button;
    }
}

// Keyboard and pad together: the runner settles at one key's top speed, never faster.
TEST(PadFrameFrom, KeysAndPadTogetherPushNoHarderThanOneKey) {
    // One key's top speed is 12.5 and forward is -z. Key and pad are added and then limited to one
    // key's push: W with the stick at 0.6 is -1 + 0.5 = -0.5, so -6.25, while W with the stick
    // fully forward stays at -12.5.
    const struct {
        const char* what;
        bool forward;
        bool back;
        float stickY;
        float speedZ;
    } cases[] = {
        {"pad alone at full deflection", false, false, -1.0f, -12.5f},
        {"pad alone halfway past the dead zone", false, false, -0.6f, -6.25f},
        {"W and the pad forward", true, false, -1.0f, -12.5f},
        {"S against the pad's full push", false, true, -1.0f, 0.0f},
        {"W with the pad half back", true, false, 0.6f, -6.25f},
    };
    for (const auto& c : cases) {
        PlayerKeys keys;
        keys.forward = c.forward;
        keys.back = c.back;
        // The stick goes through the same mapping as in play, so its dead zone is taken off before
        // the keys are added.
        keys.padSteer = padFrameFrom(padState({0.0f, c.stickY})).steer;
        RunnerControl control;
        // Ten seconds of frames, each starting from the control the last one returned, give the
        // velocity time to settle at its final value.
        for (int frame = 0; frame < 600; ++frame) {
            control = nextRunnerControl(control, keys, 1.0f / 60.0f).control;
        }
        EXPECT_NEAR(control.velocity.z, c.speedZ, 1e-3f) << c.what;
        EXPECT_NEAR(control.velocity.x, 0.0f, 1e-6f) << c.what;
    }
}

// A poll's buttons by GLFW index, all up except those listed.
std::array<bool, kPadButtonCount> down(std::initializer_list<int> buttons) {
    std::array<bool, kPadButtonCount> result{};
    for (int button : buttons) {
        result[static_cast<std::size_t>(button)] = true;
    }
    return result;
}

// Polls of the buttons, each secondsApart after the last, and the commands each gave.
std::vector<std::vector<Command>> commandsOfPolls(const std::vector<std::array<bool, kPadButtonCount>>& polls,
                                                  float secondsApart) {
    // One object serves all the polls of a case, because both a button going down and the time B
    // has been held depend on the polls before. A new one for each case starts with nothing held.
    PadButtons buttons;
    std::vector<std::vector<Command>> commands;
    for (const auto& poll : polls) {
        commands.push_back(commandsForPadButtons(buttons, poll, secondsApart));
    }
    return commands;
}

TEST(CommandsForPadButtons, ButtonsActWhenTheyGoDownAndBQuitsOnlyAfterASecondHeld) {
    using Polls = std::vector<std::array<bool, kPadButtonCount>>;
    using Commands = std::vector<std::vector<Command>>;
    const auto a = GLFW_GAMEPAD_BUTTON_A;
    const auto b = GLFW_GAMEPAD_BUTTON_B;
    // B's time counts from the poll that first sees it down. At 0.5 s apart, the polls stand at 0,
    // 0.5 and 1.0, so the third quits and later ones do not repeat it. At 0.6 s apart, letting go
    // after 0.6 clears the time, and the next hold again reaches only 0.6. Start, still down when
    // Back is pressed, does not pause a second time.
    const struct {
        const char* what;
        Polls polls;
        float secondsApart;
        // One inner list for each poll; an empty one says that the poll gave no command.
        Commands expected;
    } cases[] = {
        {"A bursts when it goes down, once while held", {down({a}), down({a}), down({}), down({a})}, 0.1f,
         {{Command::TruckBurst}, {}, {}, {Command::TruckBurst}}},
        {"Start pauses, Back starts a new play",
         {down({GLFW_GAMEPAD_BUTTON_START}), down({GLFW_GAMEPAD_BUTTON_BACK, GLFW_GAMEPAD_BUTTON_START})}, 0.1f,
         {{Command::TogglePause}, {Command::NewPlay}}},
        {"B tapped does nothing", {down({b}), down({}), down({b}), down({})}, 0.4f, {{}, {}, {}, {}}},
        {"B held one second quits once", {down({b}), down({b}), down({b}), down({b}), down({b})}, 0.5f,
         {{}, {}, {Command::Quit}, {}, {}}},
        {"B let go before the second starts over", {down({b}), down({b}), down({}), down({b}), down({b})}, 0.6f,
         {{}, {}, {}, {}, {}}},
        {"buttons without a row, d-pad included, give nothing",
         {down({GLFW_GAMEPAD_BUTTON_X, GLFW_GAMEPAD_BUTTON_Y, GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_GUIDE})},
         0.1f, {{}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commandsOfPolls(c.polls, c.secondsApart), c.expected) << c.what;
    }
}

// Which joystick ids are connected at a poll, indexed by id.
std::array<bool, kJoystickCount> present(std::initializer_list<int> joysticks) {
    std::array<bool, kJoystickCount> result{};
    for (int joystick : joysticks) {
        result[static_cast<std::size_t>(joystick)] = true;
    }
    return result;
}

// The first pad connected plays until it goes; the next in connection order takes over, whatever its id.
TEST(FollowPadConnections, PadsKeepTheOrderTheyCameIn) {
    // The list holds ids in order of arrival and is updated by each call. Pad 1 joins behind pad 3
    // although its id is lower. When 3 leaves and 0 arrives in the same poll, 1 moves to the front
    // and 0 goes last.
    std::vector<int> connected;
    EXPECT_EQ(followPadConnections(connected, present({3})).size(), 1u);
    followPadConnections(connected, present({1, 3}));
    EXPECT_EQ(connected, (std::vector<int>{3, 1}));
    const std::vector<PadChange> changes = followPadConnections(connected, present({0, 1}));
    EXPECT_EQ(connected, (std::vector<int>{1, 0}));
    // Departures are reported before arrivals, whatever the ids.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].joystick, 3);
    EXPECT_FALSE(changes[0].connected);
    EXPECT_EQ(changes[1].joystick, 0);
    EXPECT_TRUE(changes[1].connected);
    // The same pads again are no change, so a steady connection is reported just once.
    EXPECT_TRUE(followPadConnections(connected, present({0, 1})).empty());
}
}  // namespace
