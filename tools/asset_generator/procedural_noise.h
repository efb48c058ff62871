#pragma once
// Deterministic noise for the painted textures: integer hashing with fixed seeds, no random device,
// so every run paints the same texels.
#include <cstdint>

// A well-mixed 32-bit hash of three integers.
uint32_t hashInts(int32_t x, int32_t y, uint32_t seed);

// The hash mapped to 0 ... 1.
float hashUnit(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in 0 ... 1 on a lattice that repeats every periodX by periodY cells, so a texture
// painted from it tiles when its width spans whole periods.
float periodicValueNoise(float x, float y, int32_t periodX, int32_t periodY, uint32_t seed);

// Four octaves of periodic value noise, each at twice the frequency and half the weight; 0 ... 1.
float periodicFractalNoise(float x, float y, int32_t periodX, int32_t periodY, uint32_t seed);
