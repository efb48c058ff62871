#include "app/run.h"

#include "app/frame_report.h"
#include "app/vulkan_bootstrap.h"
#include "app/window.h"
#include "core/log.h"
#include "enemy/enemy_controller.h"
#include "game/frame_loop.h"
#include "game/game_world.h"
#include "game/render_switches.h"

#include <GLFW/glfw3.h>

#include <iostream>
#include <memory>
#include <vector>

void applyRendererSettings(const RendererSettings& renderer) {
    resetRenderSwitches();
    wireframeMode = renderer.wireframe ? 1 : 0;
    cullModeIndex = renderer.backfaceCulling ? 1 : 0;
    showNormals = renderer.normals;
    showTexcoords = renderer.texcoords;
}

void runGame(const RunOptions& options) {
    // Declared first so that the tackler controllers and their Lua states go last, after glfwTerminate.
    std::vector<std::unique_ptr<EnemyController>> enemyControllers;

    // Stage 1: physics world with the collision handler
    createPhysicsWorld();

    // Stage 2: welcome
    LOG_INFO(kSourceMain, ":::::: WELCOME TO Fennick ::::::");

    // Stage 3: run options, already read from the command line by the caller

    // Stage 4: settings and render switches
    const Settings settings = readSettings(options);
    applyRendererSettings(settings.renderer);

    // Stage 5: window system
    initWindowSystem();

    // Stage 6: window
    // Released explicitly in the shutdown order below; after a fatal exit glfwTerminate takes it down.
    GLFWwindow* window = createGameWindow(settings.window);

    // Stage 7: Vulkan bootstrap
    VulkanContext vulkan = bootstrapVulkan(window, static_cast<uint32_t>(settings.window.width),
                                           static_cast<uint32_t>(settings.window.height));

    // Stage 8: framework initialisation
    if (!kstInitFramework(vulkan.instance, vulkan.surface, vulkan.physicalDevice, vulkan.device, vulkan.queue,
                          makeSwapchainConfig(vulkan, settings.renderer.depthtest))) {
        FATAL(kSourceMain, "Failed to init framework");
    }
    LOG_INFO(kSourceMain, "Init MXT Framework");

    // Stage 9: render resources

    // Stage 10: game world, which installs the game's key callback
    createGameWorld(window, enemyControllers);

    // Stage 11: pipeline hot reloading on F5

    // Stage 12: frame loop
    FrameLoopOptions loopOptions;
    loopOptions.maxFrames = options.maxFrames;
    loopOptions.takeScreenshot = options.takeScreenshot;
    const FrameStatistics statistics = runFrameLoop(window, enemyControllers, loopOptions);

    // Shutdown 1: wait for the device
    vkDeviceWaitIdle(vulkan.device);

    // Shutdown 2: game objects
    destroyGameObjects();

    // Shutdown 3: physics world
    destroyPhysicsWorld();

    // Shutdown 4: depth image
    destroyDepthImage(vulkan);

    // Shutdown 5-11: render resources

    // Shutdown 12-13: framework, swapchain, device, surface, instance
    kstDestroyFramework();
    destroyVulkanContext(vulkan);

    // Shutdown 14: window and window system
    glfwDestroyWindow(window);
    glfwTerminate();

    if (options.maxFrames > 0) {
        const FrameTimeSummary summary =
            summarizeFrameTimes(statistics.frameMilliseconds, statistics.acquireWaitMilliseconds);
        std::cout << formatFrameSummary(summary) << std::endl;
    }
    // Shutdown 15: the controllers go with this function's locals
}
