#pragma once
// The game's scene brought up on a window of its own the way the run does it, with fixed placement seeds
// and the default camera, for drawing chosen moments: the runner where the caller puts him, the clock at
// the time the caller names. Physics and tacklers do not move between frames.
#include "app/vulkan_bootstrap.h"
#include "enemy/enemy_controller.h"
#include "scene/render_resources.h"
#include "view/scene_drawables.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

struct RunningScene {
    // Brings up window, Vulkan, framework, render resources and the game world; throws what start-up throws.
    RunningScene(std::uint32_t width, std::uint32_t height, std::uint32_t seed, SceneOptimisations optimisations);
    // Tears everything down in the run's shutdown order.
    ~RunningScene();
    RunningScene(const RunningScene&) = delete;
    RunningScene& operator=(const RunningScene&) = delete;

    // Draws and presents one frame; with a base name it is also saved as <base name>.ppm.
    void drawFrame(glm::vec3 runnerPosition, std::int64_t elapsedMilliseconds, const std::string& screenshotBaseName = "");

    GLFWwindow* window = nullptr;
    VulkanContext vulkan;
    RenderResources resources;
    SceneOptimisations optimisations;
    std::vector<std::unique_ptr<EnemyController>> enemyControllers;
};
