#include "geometry/field_texture.h"

#include "core/pseudo_random.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
struct Color {
    float r;
    float g;
    float b;
};

constexpr Color kGrassPalette[3] = {{0.1f, 0.3f, 0.05f}, {0.15f, 0.4f, 0.1f}, {0.12f, 0.35f, 0.07f}};
constexpr Color kLineColor = {1.0f, 1.0f, 1.0f};

float clampUnit(float value) { return std::max(std::min(value, 1.0f), 0.0f); }

// Images too small for a spacing would divide by zero; a spacing of one keeps every pixel defined.
uint32_t spacing(uint32_t extent, uint32_t divisor) { return std::max(extent / divisor, 1u); }
}  // namespace

void generateFieldTexture(float* pixels, uint32_t width, uint32_t height) {
    const uint32_t columnSpacing = spacing(width, 3);
    const uint32_t hashPeriod = spacing(height, 50);
    const uint32_t yardLinePeriod = spacing(height, 10);

    // Apart from the yard lines, which cover whole rows, a row has grass where neither a side line nor,
    // in the dash rows, a dash is; so there are only two patterns of grass columns.
    std::vector<uint8_t> grassInPlainRows(width);
    std::vector<uint8_t> grassInDashRows(width);
    std::size_t grassPerPlainRow = 0;
    std::size_t grassPerDashRow = 0;
    for (uint32_t j = 0; j < width; ++j) {
        const bool sideLine = j < 5 || j > width - 5;
        const bool dash = j % columnSpacing <= 2;
        grassInPlainRows[j] = !sideLine;
        grassInDashRows[j] = !sideLine && !dash;
        grassPerPlainRow += grassInPlainRows[j];
        grassPerDashRow += grassInDashRows[j];
    }
    const std::vector<uint8_t> noGrass(width, 0);

    // A row's draws are taken first in one tight loop; the colours are computed from them afterwards.
    std::vector<int> draws(2 * static_cast<std::size_t>(width));
    float* pixel = pixels;
    for (uint32_t i = 0; i < height; ++i) {
        const uint8_t* grassColumns = grassInPlainRows.data();
        std::size_t drawCount = 2 * grassPerPlainRow;
        if (i % yardLinePeriod < 3) {
            grassColumns = noGrass.data();
            drawCount = 0;
        } else if (i % hashPeriod < 3) {
            grassColumns = grassInDashRows.data();
            drawCount = 2 * grassPerDashRow;
        }
        for (std::size_t d = 0; d < drawCount; ++d) {
            draws[d] = nextPseudoRandom();
        }

        const int* draw = draws.data();
        for (uint32_t j = 0; j < width; ++j, pixel += 3) {
            Color color = kLineColor;
            if (grassColumns[j]) {
                const Color& grass = kGrassPalette[draw[0] % 3];
                const float noise = static_cast<float>(draw[1]) / 32767.0f * 0.2f - 0.1f;
                draw += 2;
                color = {clampUnit(grass.r + 0.3f * noise), clampUnit(grass.g + noise),
                         clampUnit(grass.b + 0.2f * noise)};
            }
            pixel[0] = color.r;
            pixel[1] = color.g;
            pixel[2] = color.b;
        }
    }
}
