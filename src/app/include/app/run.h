#pragma once
// The game's run: start-up in a fixed order, the frame loop, and shutdown in a fixed order.
#include "app/run_options.h"
#include "app/settings.h"

// Brings every subsystem up, runs the frame loop until the window closes or the options end it, and
// tears everything down again; a fatal start-up error raises std::runtime_error with the bare message.
void runGame(const RunOptions& options);

// Sets the render switches from the renderer settings: wireframe selects line drawing, backface_culling
// selects back-face culling, normals and texcoords give the initial display flags.
void applyRendererSettings(const RendererSettings& renderer);
