#pragma once
// Input becomes commands in one place: each key that acts (and each pad button) is a row of one table.
// The window's key callback only queues the row's command; the frame loop applies the queue after polling,
// so no command runs inside the window system and no order of installing callbacks matters.
#include <array>
#include <optional>
#include <span>
#include <vector>

struct GLFWwindow;

// TruckBurst is latched: pressed and released between two frames, it still asks the next frame for a burst.
// Pause pauses whatever the play's state; TogglePause switches it.
enum class Command {
    Quit, ToggleWireframe, CycleCulling, ToggleNormals, ToggleTexcoords, TogglePause, NewPlay, ReloadShaders,
    TruckBurst, Pause, SaveScreenshot,
};

// A row's modifiers: these exact bits, or any.
inline constexpr int kAnyModifiers = -1;

struct KeyBinding {
    int key;        // GLFW_KEY_...
    int action;     // GLFW_RELEASE, GLFW_PRESS
    int modifiers;  // exact GLFW_MOD_... bits, or kAnyModifiers
    Command command;
};

// Every key the game reacts to outside the runner's held keys, one row each (key_table.cpp).
std::span<const KeyBinding> keyBindings();

// The command of the first row that matches, or std::nullopt; repeats and other keys have none.
std::optional<Command> commandForKey(int key, int action, int modifiers);

// How a pad button acts: when it goes down, or once it has been held down for a while.
enum class PadTrigger { Press, Hold };

struct PadBinding {
    int button;  // GLFW_GAMEPAD_BUTTON_...
    PadTrigger trigger;
    Command command;
};

// A held button acts this long after it went down, so that a stray press of it does nothing.
inline constexpr float kPadHoldSeconds = 1.0f;
inline constexpr int kPadButtonCount = 15;  // GLFW_GAMEPAD_BUTTON_LAST + 1

// Every pad button the game reacts to as a command, one row each (key_table.cpp).
std::span<const PadBinding> padBindings();

// The playing pad's buttons as of the last poll.
struct PadButtons {
    std::array<bool, kPadButtonCount> down{};
    std::array<float, kPadButtonCount> heldSeconds{};  // how long each has been down, counted in polls
};

// The commands of the buttons down now against those down at the last poll, secondsSinceLastPoll ago, in
// table order; buttons becomes now. A held row acts once per hold, in the poll that reaches kPadHoldSeconds.
std::vector<Command> commandsForPadButtons(PadButtons& buttons, const std::array<bool, kPadButtonCount>& downNow,
                                           float secondsSinceLastPoll);

// What the window's callbacks report to the frame loop; the window's user pointer while they are installed.
struct WindowInput {
    std::vector<Command> commands;  // queued by the key callback, in the order the keys acted
    bool focusLost = false;         // the window lost the keyboard focus since the last takeCommands, and kept it lost
    bool iconified = false;
    bool withoutArea = false;                    // the framebuffer is 0 wide or high
    bool swapchainRecreationRequested = false;   // the framebuffer changed size
};

// Makes input the window's user pointer and installs the key, focus, iconify and framebuffer-size callbacks.
void installWindowInput(GLFWwindow* window, WindowInput& input);

// The commands queued since the last call, oldest first, and Pause last when the focus was lost meanwhile:
// the window system releases held keys after the focus is gone, and a released P must not undo that pause.
// The queue is empty afterwards.
std::vector<Command> takeCommands(WindowInput& input);
