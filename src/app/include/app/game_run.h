#pragma once
// The run object: every resource of one run, as members declared in the order start-up makes them, so that
// destroying the object is the shutdown, written once. Each start-up stage is a function of its own; the run
// calls them all in order, and tests that need only the window and the device call the first ones.
//
// A run left by an error does not shut the window system or the device down: the fatal path has already
// terminated GLFW, and the swapchain and surface belong to a window that may be gone. The device is still
// waited for, and what was made on it goes with the process.
#include "app/best_file.h"
#include "app/frame_loop.h"
#include "app/key_table.h"
#include "app/run_options.h"
#include "app/settings.h"
#include "app/vulkan_bootstrap.h"
#include "audio/game_audio.h"
#include "game/game_world.h"
#include "scene/render_resources.h"
#include "view/banners.h"
#include "view/frame_rendering.h"
#include "view/render_switches.h"
#include "view/scene_drawables.h"

#include <kestrel.h>

#include <optional>
#include <vector>

struct GLFWwindow;

// GLFW, initialised by stage 5; terminated when destroyed in an ordered shutdown.
struct WindowSystem {
    bool started = false;

    WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    ~WindowSystem();
};

// The game's one window, made by stage 6; destroyed in an ordered shutdown.
struct GameWindow {
    GLFWwindow* handle = nullptr;

    GameWindow() = default;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();
};

// What the Vulkan bootstrap of stage 7 made; swapchain, device, surface and instance are destroyed in an
// ordered shutdown, after the framework.
struct VulkanDevice {
    VulkanContext context;

    VulkanDevice() = default;
    VulkanDevice(const VulkanDevice&) = delete;
    VulkanDevice& operator=(const VulkanDevice&) = delete;
    ~VulkanDevice();
};

// The framework, initialised by stage 8 on a device; in an ordered shutdown the depth image (registered with
// the framework) goes first, then the framework.
struct FrameworkSession {
    VulkanContext* vulkan = nullptr;  // set once the framework is initialised on it

    FrameworkSession() = default;
    FrameworkSession(const FrameworkSession&) = delete;
    FrameworkSession& operator=(const FrameworkSession&) = delete;
    ~FrameworkSession();
};

struct GameRun {
    // Stage 1: the physics world with the collision rules. First, so that the tackler controllers and their
    // Lua states go last.
    GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;
    // Shutdown 1: waits for the device; the members then go in reverse order.
    ~GameRun();

    // Stage 4: the render switches from the renderer settings, then the shader compiler's warm-up.
    void applySettings(const RendererSettings& rendererSettings);
    // Stages 5 and 6: GLFW (fatal "Failed to init GLFW"), then the window (fatal "No GLFW window created.").
    void startWindow(const WindowSettings& settings);
    // Stage 7: Vulkan for the window at width x height (bootstrapVulkan).
    void startVulkan(uint32_t width, uint32_t height, const std::vector<VkFormat>& unsupportedFormats = {},
                     const std::string& windowSettingsPath = kWindowSettingsPath);
    // Stage 8: the framework (fatal "Failed to init framework"), then "Init MXT Framework".
    void startFramework(bool depthTest);
    // Stage 9: pipelines, pool, layout, lights, upload pool, textures, sampler.
    void startRenderResources(const std::vector<VkFormat>& unsupportedFormats = {});
    // Stage 10, where the drawing's resources and the rules' objects interleave: the scene drawables, the
    // ground, the window's input callbacks, then startTime with the field objects placed from the seeds, and
    // the banners. Throws LuaError when a tackler script's Init_enemy fails.
    void startGameWorld(PlacementSeeds seeds, const SceneOptimisations& optimisations);
    // Before the first frame: what the frame rendering draws with, and every instance's starting block.
    void startFrameRendering(const Settings& settings, const RunOptions& options, const SceneOptimisations& optimisations);

    // Before the first frame: the best file the options allow, and the best it holds.
    void startScore(const RunOptions& options);

    // Last before the first frame: the sound, off with one "Sound is off: " line when the settings, the
    // options or the device say so.
    void startAudio(const AudioSettings& settings, bool muted);

    // The loop's view of this run.
    FrameLoopParts loopParts(bool depthTest);

    GameSession game;                          // 1
    RenderSwitches switches;                   // 4
    std::optional<KstShaderCompilerWarmUp> shaderCompilerWarmUp;  // 4, until the run ends
    WindowSystem windowSystem;                 // 5
    Gamepads pads;                             // 5, read by the loop once GLFW runs
    WindowInput input;                         // 6, the window's user pointer from stage 10 on
    GameWindow window;                         // 6
    VulkanDevice vulkan;                       // 7
    FrameworkSession framework;                // 8
    OwnedRenderResources render;               // 9
    SceneDrawables scene;                      // 10
    BannerResources banners;                   // 10
    FrameRenderer renderer;                    // before the first frame
    BestFile bestFile;                         // before the first frame; empty until startScore
    GameAudio audio;                           // before the first frame; silenced first at shutdown
};

// The render switches the renderer settings ask for: wireframe selects line drawing, backface_culling
// selects back-face culling, normals and texcoords give the initial display flags.
RenderSwitches renderSwitchesFrom(const RendererSettings& renderer);

// The camera from the settings, the screenshot target from the options and the swapchain, the drawables, and
// whether draws outside the view are skipped: what the frame rendering needs before the first frame.
FrameRenderingSetup makeFrameRenderingSetup(GameRun& run, const Settings& settings, const RunOptions& options,
                                            const SceneOptimisations& optimisations);
