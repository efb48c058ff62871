/*
 * Hashes integer lattice points with a seed and blends the results into smooth noise that tiles.
 * The hash becomes a fraction, four fractions at the corners of a cell make one octave, and four
 * octaves make the fractal sum. No state is kept between calls, so equal arguments give equal
 * values.
 */
#include "procedural_noise.h"

#include <cmath>

uint32_t hashInts(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(hashInts(x, y, seed) >> 8) / static_cast<float>(1u << 24);
}

float periodicValueNoise(float x, float y, int32_t periodX, int32_t periodY, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int32_t x0 = static_cast<int32_t>(fx);
    const int32_t y0 = static_cast<int32_t>(fy);
    // The second remainder handles negative cells: -1 with period 3 gives -1, then 2. Periods must
    // be positive.
    auto wrap = [](int32_t value, int32_t period) { return ((value % period) + period) % period; };
    const float tx = x - fx;
    const float ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = hashUnit(wrap(x0, periodX), wrap(y0, periodY), seed);
    const float b = hashUnit(wrap(x0 + 1, periodX), wrap(y0, periodY), seed);
    const float c = hashUnit(wrap(x0, periodX), wrap(y0 + 1, periodY), seed);
    const float d = hashUnit(wrap(x0 + 1, periodX), wrap(y0 + 1, periodY), seed);
    const float top = a + (b - a) * sx;
    const float bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

float periodicFractalNoise(float x, float y, int32_t periodX, int32_t periodY, uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int octave = 0; octave < 4; ++octave) {
        const float scale = static_cast<float>(1 << octave);
        // Periods double with the frequency, so the octaves still repeat together.
        sum += weight * periodicValueNoise(x * scale, y * scale, periodX << octave, periodY << octave, seed + static_cast<uint32_t>(octave));
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}
