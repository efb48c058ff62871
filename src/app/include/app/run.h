#pragma once
// The game's run: start-up in a fixed order, the frame loop, and shutdown in a fixed order.
#include "app/run_options.h"
#include "app/settings.h"
#include "app/vulkan_bootstrap.h"
#include "enemy/enemy_controller.h"
#include "game/game_world.h"
#include "scene/render_resources.h"
#include "view/frame_rendering.h"
#include "view/scene_drawables.h"

#include <memory>
#include <vector>

struct GLFWwindow;

// Brings every subsystem up, runs the frame loop until the window closes or the options end it, and
// tears everything down again; a fatal start-up error raises std::runtime_error with the bare message.
void runGame(const RunOptions& options);

// Sets the render switches from the renderer settings: wireframe selects line drawing, backface_culling
// selects back-face culling, normals and texcoords give the initial display flags.
void applyRendererSettings(const RendererSettings& renderer);

// Start-up stage 10, where the drawing's resources and the rules' objects interleave: the scene drawables,
// the ground, the key callback, then startTime with the field objects placed from the seeds, and the
// banners. Throws LuaError when a tackler script's Init_enemy fails.
void createGameWorld(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                     const RenderResources& resources, PlacementSeeds seeds, const SceneOptimisations& optimisations);

// The camera from the settings, the screenshot target from the options and the swapchain, the swapchain's
// recreation for window (which replaces vulkan's swapchain, so vulkan must outlive the setup), and whether
// draws outside the view are skipped: what the frame rendering needs before the first frame.
FrameRenderingSetup makeFrameRenderingSetup(const RenderResources& resources, const Settings& settings,
                                            const RunOptions& options, VulkanContext& vulkan, GLFWwindow* window,
                                            const SceneOptimisations& optimisations);

// Shutdown stages 2 to 11, once the device is idle: the game objects, the physics world, the depth image,
// the descriptor layout and pool, every uniform buffer and mesh, the sampler, lights, textures and pipelines.
void destroyGameWorldAndRenderResources(VulkanContext& vulkan, RenderResources& resources);
