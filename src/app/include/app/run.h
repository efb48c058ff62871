#pragma once
// The game's run: start-up in a fixed order, the frame loop, and shutdown in the reverse order (app/game_run.h).
#include "app/run_options.h"

// Brings every subsystem up, runs the frame loop until the window closes or the options end it, and
// tears everything down again; a fatal start-up error raises std::runtime_error with the bare message.
void runGame(const RunOptions& options);
