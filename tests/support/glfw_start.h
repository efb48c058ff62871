#pragma once
// glfwInit for tests and benchmarks, which link GLFW themselves: a failure says GLFW's own reason.
#if !defined(GLFW_INCLUDE_VULKAN) && !defined(GLFW_INCLUDE_NONE)
#define GLFW_INCLUDE_NONE
#endif
#include <GLFW/glfw3.h>

#include <stdexcept>
#include <string>

inline void startGlfw() {
    if (glfwInit() != GLFW_TRUE) {
        const char* reason = nullptr;
        glfwGetError(&reason);
        throw std::runtime_error(std::string("GLFW did not start on the X server at DISPLAY: ") +
                                 (reason != nullptr ? reason : "no reason given"));
    }
}
