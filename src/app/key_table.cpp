#include "app/key_table.h"

#include "core/window_callback_errors.h"

#include <GLFW/glfw3.h>

#include <utility>

namespace {
// Add a key by adding a row.
constexpr KeyBinding kKeyBindings[] = {
    {GLFW_KEY_ESCAPE, GLFW_RELEASE, kAnyModifiers, Command::Quit},
    {GLFW_KEY_F1, GLFW_RELEASE, kAnyModifiers, Command::ToggleWireframe},
    {GLFW_KEY_F2, GLFW_RELEASE, kAnyModifiers, Command::CycleCulling},
    {GLFW_KEY_N, GLFW_RELEASE, kAnyModifiers, Command::ToggleNormals},
    {GLFW_KEY_T, GLFW_RELEASE, kAnyModifiers, Command::ToggleTexcoords},
    {GLFW_KEY_P, GLFW_RELEASE, kAnyModifiers, Command::TogglePause},
    {GLFW_KEY_R, GLFW_RELEASE, kAnyModifiers, Command::NewPlay},
    // Only a bare F5 reloads; F5 with a modifier is left free for a later binding.
    {GLFW_KEY_F5, GLFW_RELEASE, 0, Command::ReloadShaders},
    {GLFW_KEY_F12, GLFW_RELEASE, kAnyModifiers, Command::SaveScreenshot},
    // The burst acts on the press, as the held F would, and is latched so a short tap is never lost.
    {GLFW_KEY_F, GLFW_PRESS, kAnyModifiers, Command::TruckBurst},
};

// The pad's south button is F, Start is P and Back is R; the east button quits only when held.
constexpr PadBinding kPadBindings[] = {
    {GLFW_GAMEPAD_BUTTON_A, PadTrigger::Press, Command::TruckBurst},
    {GLFW_GAMEPAD_BUTTON_START, PadTrigger::Press, Command::TogglePause},
    {GLFW_GAMEPAD_BUTTON_BACK, PadTrigger::Press, Command::NewPlay},
    {GLFW_GAMEPAD_BUTTON_B, PadTrigger::Hold, Command::Quit},
};
static_assert(GLFW_GAMEPAD_BUTTON_LAST + 1 == kPadButtonCount);
}  // namespace

std::span<const KeyBinding> keyBindings() { return kKeyBindings; }

std::optional<Command> commandForKey(int key, int action, int modifiers) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.key == key && binding.action == action &&
            (binding.modifiers == kAnyModifiers || binding.modifiers == modifiers)) {
            return binding.command;
        }
    }
    return std::nullopt;
}

std::span<const PadBinding> padBindings() { return kPadBindings; }

std::vector<Command> commandsForPadButtons(PadButtons& buttons, const std::array<bool, kPadButtonCount>& downNow,
                                           float secondsSinceLastPoll) {
    PadButtons next;
    next.down = downNow;
    for (int button = 0; button < kPadButtonCount; ++button) {
        const auto index = static_cast<std::size_t>(button);
        next.heldSeconds[index] =
            downNow[index] && buttons.down[index] ? buttons.heldSeconds[index] + secondsSinceLastPoll : 0.0f;
    }
    std::vector<Command> commands;
    for (const PadBinding& binding : kPadBindings) {
        const auto index = static_cast<std::size_t>(binding.button);
        const bool pressed = downNow[index] && !buttons.down[index];
        const bool holdReached = buttons.heldSeconds[index] < kPadHoldSeconds &&
                                 next.heldSeconds[index] >= kPadHoldSeconds;
        if (binding.trigger == PadTrigger::Press ? pressed : holdReached) {
            commands.push_back(binding.command);
        }
    }
    buttons = next;
    return commands;
}

namespace {
WindowInput& inputOf(GLFWwindow* window) { return *static_cast<WindowInput*>(glfwGetWindowUserPointer(window)); }

void queueKeyCommand(GLFWwindow* window, int key, int /*scancode*/, int action, int modifiers) {
    runWindowCallback([&] {
        if (const std::optional<Command> command = commandForKey(key, action, modifiers)) {
            inputOf(window).commands.push_back(*command);
        }
    });
}

// The X server also reports the focus leaving when only the pointer moves, while the focus stays: a loss
// counts when the server, asked, no longer gives the window the focus. The last report of a poll wins.
void noteFocus(GLFWwindow* window, int focused) {
    inputOf(window).focusLost = focused == GLFW_FALSE && glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_FALSE;
}

void noteIconified(GLFWwindow* window, int iconified) { inputOf(window).iconified = iconified == GLFW_TRUE; }

void noteFramebufferSize(GLFWwindow* window, int width, int height) {
    WindowInput& input = inputOf(window);
    input.withoutArea = width == 0 || height == 0;
    input.swapchainRecreationRequested = true;
}
}  // namespace

void installWindowInput(GLFWwindow* window, WindowInput& input) {
    glfwSetWindowUserPointer(window, &input);
    glfwSetKeyCallback(window, queueKeyCommand);
    glfwSetWindowFocusCallback(window, noteFocus);
    glfwSetWindowIconifyCallback(window, noteIconified);
    glfwSetFramebufferSizeCallback(window, noteFramebufferSize);
}

std::vector<Command> takeCommands(WindowInput& input) {
    std::vector<Command> commands = std::exchange(input.commands, {});
    if (std::exchange(input.focusLost, false)) {
        commands.push_back(Command::Pause);
    }
    return commands;
}
