#pragma once
// The game's scene brought up on a window of its own by the game's own run object, with fixed placement
// seeds and the default camera, for drawing chosen moments: the runner where the caller puts him, the clock
// at the time the caller names. Physics and tacklers do not move between frames.
#include "app/game_run.h"
#include "view/scene_drawables.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

struct RunningScene {
    // Brings up window, Vulkan, framework, render resources and the game world; throws what start-up throws.
    // Destroyed, the run shuts down as the game does.
    RunningScene(std::uint32_t width, std::uint32_t height, std::uint32_t seed, SceneOptimisations optimisations);

    // Draws and presents one frame; with a base name it is also saved as <base name>.ppm.
    void drawFrame(glm::vec3 runnerPosition, std::int64_t elapsedMilliseconds, const std::string& screenshotBaseName = "");

    GameRun run;
    SceneOptimisations optimisations;
};
