#include "app/window.h"

#include "core/log.h"

#include <GLFW/glfw3.h>

#include <iostream>

void printGlfwError(int errorCode, const char* description) {
    std::cout << "GLFW error " << errorCode << ": " << description << std::endl;
}

void initWindowSystem() {
    // Installed first so that a failing glfwInit explains itself.
    glfwSetErrorCallback(printGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        FATAL(kSourceMain, "Failed to init GLFW");
    }
}

GLFWwindow* createGameWindow(const WindowSettings& settings) {
    // Vulkan renders into the window, so GLFW must not create an OpenGL context for it.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // GLFW aborts on a negative size instead of failing, so that is refused here as GLFW refuses zero.
    if (settings.width < 0 || settings.height < 0) {
        FATAL(kSourceMain, "No GLFW window created.");
    }
    GLFWmonitor* monitor = settings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    GLFWwindow* window = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), monitor, nullptr);
    if (window == nullptr) {
        FATAL(kSourceMain, "No GLFW window created.");
    }
    return window;
}
