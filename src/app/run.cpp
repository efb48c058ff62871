#include "app/run.h"

#include "app/frame_loop.h"
#include "app/frame_report.h"
#include "app/swapchain_recreation.h"
#include "app/vulkan_bootstrap.h"
#include "app/window.h"
#include "core/log.h"
#include "core/screenshot_folder.h"
#include "enemy/enemy_controller.h"
#include "game/game_world.h"
#include "scene/render_resources.h"
#include "view/banners.h"
#include "view/frame_rendering.h"
#include "view/render_switches.h"
#include "view/scene_drawables.h"

#include <GLFW/glfw3.h>
#include <kestrel.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

void applyRendererSettings(const RendererSettings& renderer) {
    resetRenderSwitches();
    wireframeMode = renderer.wireframe ? 1 : 0;
    cullModeIndex = renderer.backfaceCulling ? 1 : 0;
    showNormals = renderer.normals;
    showTexcoords = renderer.texcoords;
}

namespace {
constexpr float kRadiansPerDegree = 0.017453292f;

// Benchmarks compare the game with drawing everything; an environment variable keeps that switch out of
// the options a player sees.
SceneOptimisations sceneOptimisationsFromEnvironment() {
    const char* drawEverything = std::getenv("FENNICK_DRAW_EVERYTHING");
    const bool optimised = drawEverything == nullptr || std::string(drawEverything) != "1";
    return SceneOptimisations{optimised, optimised};
}
}  // namespace

void createGameWorld(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                     const RenderResources& resources, PlacementSeeds seeds, const SceneOptimisations& optimisations) {
    createFaceMaskAndFieldPlanes(resources, optimisations);
    createGround();
    createTacklerPowerUpAndTreeDrawables(resources, optimisations);
    installGameKeyCallback(window);
    createFieldObjects(enemyControllers, seeds);
    createBannerResources(resources);
}

FrameRenderingSetup makeFrameRenderingSetup(const RenderResources& resources, const Settings& settings,
                                            const RunOptions& options, VulkanContext& vulkan, GLFWwindow* window,
                                            const SceneOptimisations& optimisations) {
    FrameRenderingSetup setup;
    setup.resources = &resources;
    setup.cullToView = optimisations.cullToView;
    setup.camera.fieldOfViewRadians = settings.camera.fovDegrees * kRadiansPerDegree;
    // The swapchain's own size, which a full-screen window takes from the screen rather than the settings.
    setup.camera.aspectRatio =
        static_cast<float>(vulkan.swapchainExtent.width) / static_cast<float>(vulkan.swapchainExtent.height);
    setup.camera.nearDistance = settings.camera.nearDistance;
    setup.camera.farDistance = settings.camera.farDistance;
    ScreenshotTarget& screenshot = setup.screenshot;
    screenshot.enabled = options.takeScreenshot;
    const std::string baseName = options.hasScreenshotName ? options.screenshotName : "screenshot";
    screenshot.baseName = options.takeScreenshot ? screenshotBaseNameFor(baseName, xdgFolders()) : baseName;
    screenshot.swapchainImages = vulkan.swapchainImages;
    screenshot.extent = vulkan.swapchainExtent;
    screenshot.format = vulkan.surfaceFormat.format;
    screenshot.device = vulkan.device;
    screenshot.physicalDevice = vulkan.physicalDevice;
    const bool depthTest = settings.renderer.depthtest;
    setup.recreateSwapchain = [&vulkan, window, depthTest] {
        const VkExtent2D extent = recreateSwapchain(vulkan, window, depthTest);
        return RecreatedSwapchain{extent, vulkan.swapchainImages};
    };
    return setup;
}

void destroyGameWorldAndRenderResources(VulkanContext& vulkan, RenderResources& resources) {
    // Shutdown 2: game objects
    destroyGameObjects();

    // Shutdown 3: physics world
    destroyPhysicsWorld();

    // Shutdown 4: depth image
    destroyDepthImage(vulkan);

    // Shutdown 5-11: descriptor layout and pool, uniform buffers, meshes, sampler, lights, textures, pipelines
    destroyDescriptorLayoutAndPool(resources);
    destroySceneUniformBuffers();
    destroyBannerUniformBuffers();
    destroySceneMeshes();
    destroyBannerMeshes();
    destroySamplerLightsTexturesAndPipelines(resources);
    configureFrameRendering(FrameRenderingSetup{});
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

    // Meanwhile the shader compiler builds its tables, which stage 8 needs first.
    const KstShaderCompilerWarmUp shaderCompilerWarmUp;

    // Stage 5: window system
    initWindowSystem();

    // Stage 6: window
    // Released explicitly in the shutdown order below; after a fatal exit glfwTerminate takes it down.
    GLFWwindow* window = createGameWindow(settings.window);

    // Stage 7: Vulkan bootstrap
    VulkanContext vulkan = bootstrapVulkan(window, static_cast<uint32_t>(settings.window.width),
                                           static_cast<uint32_t>(settings.window.height), options.unsupportedFormats,
                                           settings.window.path);

    // Stage 8: framework initialisation
    if (!kstInitFramework(vulkan.instance, vulkan.surface, vulkan.physicalDevice, vulkan.device, vulkan.queue,
                          vulkan.queueFamilyIndex, makeSwapchainConfig(vulkan, settings.renderer.depthtest))) {
        FATAL(kSourceMain, "Failed to init framework");
    }
    LOG_INFO(kSourceMain, "Init MXT Framework");

    // Stage 9: render resources
    RenderResources resources = createRenderResources(
        vulkan.physicalDevice, vulkan.device, vulkan.queue, vulkan.queueFamilyIndex,
        mxtWithoutFormats(mxtDeviceFormatQuery(vulkan.physicalDevice), options.unsupportedFormats));

    // Stage 10: game world, which installs the game's key callback
    const SceneOptimisations optimisations = sceneOptimisationsFromEnvironment();
    createGameWorld(window, enemyControllers, resources,
                    options.seed ? placementSeedsFrom(*options.seed) : randomPlacementSeeds(), optimisations);

    // Stage 11: pipeline hot reloading on F5
    kstEnablePipelineHotReloading(window, GLFW_KEY_F5, 0);

    configureFrameRendering(makeFrameRenderingSetup(resources, settings, options, vulkan, window, optimisations));
    writeStartingInstanceBlocks();

    // Stage 12: frame loop
    FrameLoopOptions loopOptions;
    loopOptions.maxFrames = options.maxFrames;
    loopOptions.takeScreenshot = options.takeScreenshot;
    const FrameStatistics statistics = runFrameLoop(window, enemyControllers, loopOptions);
    const bool screenshotWriteFailed = screenshotFailed();

    // Shutdown 1: wait for the device
    vkDeviceWaitIdle(vulkan.device);

    // Shutdown 2-11: game objects, physics world, depth image, render resources
    destroyGameWorldAndRenderResources(vulkan, resources);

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
    // A screenshot run that could not write its file must not look like a success.
    if (screenshotWriteFailed) {
        throw std::runtime_error("The screenshot could not be written.");
    }
    // Shutdown 15: the controllers go with this function's locals
}
