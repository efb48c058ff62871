#pragma once
// The benchmarks measure the game as a player without the validation layer runs it. An empty explicit-layer
// folder hides the installed layer from the Vulkan loader; the folder lives until the program ends.
#include <string>

// "VK_LAYER_PATH=<empty folder>", for the environment of a spawned game.
std::string noValidationLayerEnvironmentEntry();

// Sets that entry in this process's own environment, before any Vulkan instance is made.
void hideValidationLayerFromThisProcess();
