/*
 * Brings up what a game run needs, step by step, and takes it down again. Each start method fills
 * members that later ones read: the window handle feeds Vulkan, the Vulkan context feeds the
 * framework and the render resources, and those feed the scene and the renderer, so they have to
 * run in that order. The owning types release what they hold in their destructors, unless an
 * exception is unwinding the stack. loopParts then lends the finished members to the frame loop.
 */
#include "app/game_run.h"

#include "app/window.h"
#include "core/log.h"
#include "core/screenshot_folder.h"
#include "view/frame_rendering.h"

#include <GLFW/glfw3.h>
#include <mxt.h>

#include <exception>

namespace {
constexpr float kRadiansPerDegree = 0.017453292f;

// While an error leaves the run, the window system and the device are left to the process's end.
bool leavingByError() { return std::uncaught_exceptions() > 0; }
}  // namespace

// started is set only after initWindowSystem has returned, so a window system that never came up
// is not terminated.
WindowSystem::~WindowSystem() {
    if (started && !leavingByError()) {
        glfwTerminate();
    }
}

GameWindow::~GameWindow() {
    if (handle != nullptr && !leavingByError()) {
        glfwDestroyWindow(handle);
    }
}

VulkanDevice::~VulkanDevice() {
    if (context.instance != VK_NULL_HANDLE && !leavingByError()) {
        destroyVulkanContext(context);
    }
}

// The vulkan pointer doubles as the mark that the framework was started. Both calls here come
// before the device is destroyed, so this session must be torn down before the VulkanDevice it
// points to.
FrameworkSession::~FrameworkSession() {
    if (vulkan != nullptr && !leavingByError()) {
        destroyDepthImage(*vulkan);
        kstDestroyFramework();
    }
}

RenderSwitches renderSwitchesFrom(const RendererSettings& renderer) {
    RenderSwitches switches;
    // Must be 0 or 1, because the wireframe command flips it with 1 - wireframeMode.
    switches.wireframeMode = renderer.wireframe ? 1 : 0;
    // The settings can pick only the first two culling modes; the third is reached by cycling in
    // play.
    switches.cullModeIndex = renderer.backfaceCulling ? 1 : 0;
    switches.showNormals = renderer.normals;
    switches.showTexcoords = renderer.texcoords;
    return switches;
}

GameRun::GameRun() { createPhysicsWorld(game); }

// The body of this destructor runs before the members' destructors, so the GPU has finished its
// work before any of them frees what it may still be using. The wait has no check for an error, so
// it happens during unwinding too.
GameRun::~GameRun() {
    if (vulkan.context.device != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(vulkan.context.device);
    }
}

void GameRun::applySettings(const RendererSettings& rendererSettings) {
    switches = renderSwitchesFrom(rendererSettings);
    // Meanwhile the shader compiler builds its tables, which stage 8 needs first.
    shaderCompilerWarmUp.emplace();
}

void GameRun::startWindow(const WindowSettings& settings) {
    initWindowSystem();
    windowSystem.started = true;
    window.handle = createGameWindow(settings);
}

void GameRun::startVulkan(uint32_t width, uint32_t height, const std::vector<VkFormat>& unsupportedFormats,
                          const std::string& windowSettingsPath) {
    vulkan.context = bootstrapVulkan(window.handle, width, height, unsupportedFormats, windowSettingsPath);
}

// Needs the context filled by startVulkan, whose instance, surface, device and queue the framework
// is given.
void GameRun::startFramework(bool depthTest) {
    const VulkanContext& context = vulkan.context;
    if (!kstInitFramework(context.instance, context.surface, context.physicalDevice, context.device, context.queue,
                          context.queueFamilyIndex, makeSwapchainConfig(context, depthTest))) {
        FATAL(kSourceMain, "Failed to init framework");
    }
    // Set after the init check, since a non-null pointer makes the session's destructor tear the
    // framework down.
    framework.vulkan = &vulkan.context;
    LOG_INFO(kSourceMain, "Init MXT Framework");
}

// The formats listed as unsupported are taken out of the device's format query, so the choice of
// formats is made as if the device lacked them.
void GameRun::startRenderResources(const std::vector<VkFormat>& unsupportedFormats) {
    const VulkanContext& context = vulkan.context;
    render.resources = createRenderResources(
        context.physicalDevice, context.device, context.queue, context.queueFamilyIndex,
        mxtWithoutFormats(mxtDeviceFormatQuery(context.physicalDevice), unsupportedFormats));
}

// Needs the window and the render resources; the field objects and the banners it makes are read
// later by startFrameRendering.
void GameRun::startGameWorld(PlacementSeeds seeds, const SceneOptimisations& optimisations) {
    const RenderResources& resources = render.resources;
    createFaceMaskAndFieldPlanes(scene, resources, optimisations);
    createGround(game.field);
    createTacklerPowerUpAndTreeDrawables(scene, resources, optimisations);
    installWindowInput(window.handle, input);
    createFieldObjects(game, seeds);
    createBannerResources(banners, resources);
}

void GameRun::startFrameRendering(const Settings& settings, const RunOptions& options,
                                  const SceneOptimisations& optimisations) {
    renderer = FrameRenderer{};
    renderer.setup = makeFrameRenderingSetup(*this, settings, options, optimisations);
    const DrawnState state{game.play, game.field.gameObjects, switches, game.events, game.score};
    // Comes after the setup is in place, because it works on the renderer just filled, with the
    // field's start time as its time.
    writeStartingInstanceBlocks(renderer, state, game.field.startTime);
}

// readBestFile may mark bestFile as damaged, and the frame loop writes through this same object,
// so the mark is still there when a new best is set.
void GameRun::startScore(const RunOptions& options) {
    bestFile = bestFileIn(xdgFolders(), options.saveBest);
    game.score.best = readBestFile(bestFile);
}

void GameRun::startAudio(const AudioSettings& settings, bool muted) {
    audio = startGameAudio(AudioRequest{settings.enabled, muted, settings.volume, settings.path});
}

// The parts hold pointers into this GameRun, so it must stay alive and in place while the loop
// runs.
FrameLoopParts GameRun::loopParts(bool depthTest) {
    return FrameLoopParts{window.handle, input, game,       switches, renderer, &vulkan.context,
                          depthTest,     &bestFile, &pads, &audio};
}

// The setup keeps pointers to the run's resources, scene and banners rather than copies, so the
// run must outlive it.
FrameRenderingSetup makeFrameRenderingSetup(GameRun& run, const Settings& settings, const RunOptions& options,
                                            const SceneOptimisations& optimisations) {
    const VulkanContext& vulkan = run.vulkan.context;
    FrameRenderingSetup setup;
    setup.resources = &run.render.resources;
    setup.scene = &run.scene;
    setup.banners = &run.banners;
    setup.cullToView = optimisations.cullToView;
    // Settings give degrees and the camera takes radians: 90 becomes about 1.571.
    setup.camera.fieldOfViewRadians = settings.camera.fovDegrees * kRadiansPerDegree;
    setup.camera.nearDistance = settings.camera.nearDistance;
    setup.camera.farDistance = settings.camera.farDistance;
    ScreenshotTarget& screenshot = setup.screenshot;
    screenshot.enabled = options.takeScreenshot;
    const std::string baseName = options.hasScreenshotName ? options.screenshotName : "screenshot";
    // The name is passed through screenshotBaseNameFor only when this run takes a screenshot;
    // otherwise it is kept as given.
    screenshot.baseName = options.takeScreenshot ? screenshotBaseNameFor(baseName, xdgFolders()) : baseName;
    screenshot.format = vulkan.surfaceFormat.format;
    screenshot.device = vulkan.device;
    screenshot.physicalDevice = vulkan.physicalDevice;
    // The swapchain's own size, which a full-screen window takes from the screen rather than the settings.
    followSwapchain(setup, vulkan.swapchainExtent, vulkan.swapchainImages);
    return setup;
}
