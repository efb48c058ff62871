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
};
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

namespace {
WindowInput& inputOf(GLFWwindow* window) { return *static_cast<WindowInput*>(glfwGetWindowUserPointer(window)); }

void queueKeyCommand(GLFWwindow* window, int key, int /*scancode*/, int action, int modifiers) {
    runWindowCallback([&] {
        if (const std::optional<Command> command = commandForKey(key, action, modifiers)) {
            inputOf(window).commands.push_back(*command);
        }
    });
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
    glfwSetWindowIconifyCallback(window, noteIconified);
    glfwSetFramebufferSizeCallback(window, noteFramebufferSize);
}

std::vector<Command> takeCommands(WindowInput& input) { return std::exchange(input.commands, {}); }
