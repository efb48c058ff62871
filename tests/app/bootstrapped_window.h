#pragma once
// A window on the test's X server with Vulkan brought up and the framework initialised: the first stages
// of the game's own run object, so that tearing it down is the run's shutdown.
#include "app/game_run.h"
#include "app/vulkan_bootstrap.h"

#include <memory>
#include <string>

struct GLFWwindow;

// Owns the run's first stages; shutdown() (or the destructor) tears them down. Standard output of each phase
// is kept, so tests can read log and validation lines.
struct BootstrappedWindow {
    BootstrappedWindow(uint32_t width, uint32_t height, bool depthTest = true);
    ~BootstrappedWindow();
    BootstrappedWindow(const BootstrappedWindow&) = delete;
    BootstrappedWindow& operator=(const BootstrappedWindow&) = delete;

    // Tears everything down once and returns what that printed.
    std::string shutdown();

    std::unique_ptr<GameRun> run = std::make_unique<GameRun>();
    GLFWwindow* window = nullptr;
    VulkanContext& context = run->vulkan.context;  // valid until shutdown
    std::string bootstrapOutput;  // printed by the Vulkan bootstrap
    std::string frameworkOutput;  // printed by the framework's initialisation
};

// Whether the text holds a message of the validation layer, with or without the framework's messenger.
bool hasValidationMessage(const std::string& output);
