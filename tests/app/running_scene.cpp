#include "running_scene.h"

#include "app/run.h"
#include "core/pseudo_random.h"
#include "game/game_state.h"
#include "game/game_world.h"
#include "support/glfw_start.h"
#include "view/frame_rendering.h"
#include "view/render_switches.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <kestrel.h>

#include <stdexcept>

RunningScene::RunningScene(std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                           SceneOptimisations chosenOptimisations)
    : optimisations(chosenOptimisations) {
    // The field texture and the tackler rows draw from the process-wide sequence, so every scene starts it anew.
    resetPseudoRandom();
    resetGameState();
    resetRenderSwitches();
    createPhysicsWorld();
    startGlfw();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(static_cast<int>(width), static_cast<int>(height), "Fennick", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        throw std::runtime_error("GLFW gave no window");
    }
    vulkan = bootstrapVulkan(window, width, height);
    if (!kstInitFramework(vulkan.instance, vulkan.surface, vulkan.physicalDevice, vulkan.device, vulkan.queue,
                          vulkan.queueFamilyIndex, makeSwapchainConfig(vulkan, true))) {
        throw std::runtime_error("the framework did not initialise");
    }
    resources = createRenderResources(vulkan.physicalDevice, vulkan.device, vulkan.queue, vulkan.queueFamilyIndex);
    createGameWorld(window, enemyControllers, resources, placementSeedsFrom(seed), optimisations);
}

RunningScene::~RunningScene() {
    vkDeviceWaitIdle(vulkan.device);
    destroyGameWorldAndRenderResources(vulkan, resources);
    kstDestroyFramework();
    destroyVulkanContext(vulkan);
    glfwDestroyWindow(window);
    glfwTerminate();
    enemyControllers.clear();
}

void RunningScene::drawFrame(glm::vec3 runnerPosition, std::int64_t elapsedMilliseconds,
                             const std::string& screenshotBaseName) {
    RunOptions options;
    options.takeScreenshot = !screenshotBaseName.empty();
    options.hasScreenshotName = options.takeScreenshot;
    options.screenshotName = screenshotBaseName;
    // The default settings: the 60 degree camera with near 0.1 and far 100 that the game ships with.
    Settings settings;
    settings.camera.aspectRatio =
        static_cast<float>(vulkan.swapchainExtent.width) / static_cast<float>(vulkan.swapchainExtent.height);
    configureFrameRendering(makeFrameRenderingSetup(resources, settings, options, vulkan, window, optimisations));
    playerPosition = runnerPosition;
    renderFrame(elapsedMilliseconds);
    if (screenshotFailed()) {
        throw std::runtime_error("the frame could not be saved as " + screenshotBaseName + ".ppm");
    }
}
