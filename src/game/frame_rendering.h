#pragma once
// Step 7 of the frame loop: the current game state drawn and presented as one frame.
#include <cstdint>

// Draws and presents one frame; returns the seconds spent waiting for the swapchain image.
double renderFrame(std::int64_t elapsedMilliseconds);
