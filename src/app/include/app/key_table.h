#pragma once
// Input becomes commands in one place: each released key (and any later pad button) is a row of one table.
// The window's key callback only queues the row's command; the frame loop applies the queue after polling,
// so no command runs inside the window system and no order of installing callbacks matters.
#include <optional>
#include <span>
#include <vector>

struct GLFWwindow;

enum class Command {
    Quit,
    ToggleWireframe,
    CycleCulling,
    ToggleNormals,
    ToggleTexcoords,
    TogglePause,
    NewPlay,
    ReloadShaders,
    SaveScreenshot,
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

// The command of the first row that matches, or std::nullopt; presses, repeats and other keys have none.
std::optional<Command> commandForKey(int key, int action, int modifiers);

// What the window's callbacks report to the frame loop; the window's user pointer while they are installed.
struct WindowInput {
    std::vector<Command> commands;  // queued by the key callback, in the order the keys were released
    bool iconified = false;
    bool withoutArea = false;                    // the framebuffer is 0 wide or high
    bool swapchainRecreationRequested = false;   // the framebuffer changed size
};

// Makes input the window's user pointer and installs the key, iconify and framebuffer-size callbacks.
void installWindowInput(GLFWwindow* window, WindowInput& input);

// The commands queued since the last call, oldest first; the queue is empty afterwards.
std::vector<Command> takeCommands(WindowInput& input);
