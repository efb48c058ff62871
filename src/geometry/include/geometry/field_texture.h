#pragma once
// The generated football-field image: noisy grass in three greens crossed by white lines.
// Pixels are three floats (r, g, b) in 0..1, row by row; row i, column j starts at 3 * (i * width + j).
#include <cstddef>
#include <cstdint>

// The size the game generates the image at.
inline constexpr uint32_t kFieldTextureWidth = 1280;
inline constexpr uint32_t kFieldTextureHeight = 720;

// Fills pixels (width * height * 3 floats, owned by the caller). Draws two values from the process-wide
// pseudo-random generator for every grass pixel, none for line pixels.
void generateFieldTexture(float* pixels, uint32_t width, uint32_t height);
// How many values generateFieldTexture draws from the process-wide pseudo-random generator for that size.
std::size_t fieldTextureDrawCount(uint32_t width, uint32_t height);
