#pragma once
// A window on the test's X server with Vulkan brought up and the framework initialised as the run does it.
#include "app/vulkan_bootstrap.h"

#include <string>

struct GLFWwindow;

// Owns window, Vulkan objects and the framework; shutdown() (or the destructor) tears them down in the
// run's shutdown order. Standard output of each phase is kept, so tests can read log and validation lines.
struct BootstrappedWindow {
    BootstrappedWindow(uint32_t width, uint32_t height, bool depthTest = true);
    ~BootstrappedWindow();
    BootstrappedWindow(const BootstrappedWindow&) = delete;
    BootstrappedWindow& operator=(const BootstrappedWindow&) = delete;

    // Tears everything down once and returns what that printed.
    std::string shutdown();

    GLFWwindow* window = nullptr;
    VulkanContext context;
    std::string bootstrapOutput;  // printed by bootstrapVulkan
    std::string frameworkOutput;  // printed by kstInitFramework
    bool isShutDown = false;
};

// Whether the text holds a message of the validation layer, with or without the framework's messenger.
bool hasValidationMessage(const std::string& output);
