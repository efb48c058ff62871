#include "app/bootstrapped_window.h"

#include "support/glfw_start.h"
#include "support/output_capture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <regex>
#include <stdexcept>
#include <string>

BootstrappedWindow::BootstrappedWindow(uint32_t width, uint32_t height, bool depthTest) {
    startGlfw();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    window = glfwCreateWindow(static_cast<int>(width), static_cast<int>(height), "Fennick", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        throw std::runtime_error("GLFW gave no window");
    }
    OutputCapture bootstrapCapture;
    try {
        context = bootstrapVulkan(window, width, height);
    } catch (...) {
        bootstrapOutput = bootstrapCapture.finish();
        throw;
    }
    bootstrapOutput = bootstrapCapture.finish();
    OutputCapture frameworkCapture;
    try {
        kstInitFramework(context.instance, context.surface, context.physicalDevice, context.device, context.queue,
                         context.queueFamilyIndex, makeSwapchainConfig(context, depthTest));
    } catch (...) {
        frameworkOutput = frameworkCapture.finish();
        throw;
    }
    frameworkOutput = frameworkCapture.finish();
}

BootstrappedWindow::~BootstrappedWindow() {
    if (!isShutDown) {
        shutdown();
    }
}

std::string BootstrappedWindow::shutdown() {
    isShutDown = true;
    OutputCapture capture;
    vkDeviceWaitIdle(context.device);
    destroyDepthImage(context);
    kstDestroyFramework();
    destroyVulkanContext(context);
    glfwDestroyWindow(window);
    glfwTerminate();
    return capture.finish();
}

bool hasValidationMessage(const std::string& output) {
    // The layer's own logger writes "Validation Error: [ VUID-..." before a messenger exists; the
    // framework's messenger writes "messageIdNumber[".
    static const std::regex pattern("Validation (Error|Warning|Performance|Information)|VUID-|messageIdNumber\\[");
    return std::regex_search(output, pattern);
}
