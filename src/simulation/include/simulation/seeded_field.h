#pragma once
// The field of a run started with --seed=N, without a window: the same tacklers and power-ups in the
// same places as the game puts them.
#include "game/game_world.h"

#include <cstdint>
#include <memory>

// A session with its physics world, the ground and every object placed as the game places them for the
// seed: the fixed pseudo-random sequence starts afresh and is first advanced past the field image, which
// the game draws before the tacklers. Writes the start-up lines (cwd, placement) to standard output.
std::unique_ptr<GameSession> createSeededField(std::uint32_t seed);
