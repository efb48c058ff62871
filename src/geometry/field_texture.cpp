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

// Which columns of a row have grass: apart from the yard lines, which cover whole rows, a row has grass
// where neither a side line nor, in the dash rows, a dash is; so there are only two patterns.
struct GrassColumns {
    uint32_t hashPeriod;
    uint32_t yardLinePeriod;
    std::vector<uint8_t> inPlainRows;
    std::vector<uint8_t> inDashRows;
    std::size_t perPlainRow = 0;
    std::size_t perDashRow = 0;
};

GrassColumns grassColumnsFor(uint32_t width, uint32_t height) {
    const uint32_t columnSpacing = spacing(width, 3);
    GrassColumns grass{spacing(height, 50), spacing(height, 10), std::vector<uint8_t>(width),
                       std::vector<uint8_t>(width)};
    for (uint32_t j = 0; j < width; ++j) {
        const bool sideLine = j < 5 || j > width - 5;
        const bool dash = j % columnSpacing <= 2;
        grass.inPlainRows[j] = !sideLine;
        grass.inDashRows[j] = !sideLine && !dash;
        grass.perPlainRow += grass.inPlainRows[j];
        grass.perDashRow += grass.inDashRows[j];
    }
    return grass;
}

// The grass pixels of row i.
std::size_t grassInRow(const GrassColumns& grass, uint32_t i) {
    if (i % grass.yardLinePeriod < 3) {
        return 0;
    }
    return i % grass.hashPeriod < 3 ? grass.perDashRow : grass.perPlainRow;
}
}  // namespace

std::size_t fieldTextureDrawCount(uint32_t width, uint32_t height) {
    const GrassColumns grass = grassColumnsFor(width, height);
    std::size_t draws = 0;
    for (uint32_t i = 0; i < height; ++i) {
        draws += 2 * grassInRow(grass, i);
    }
    return draws;
}

void generateFieldTexture(float* pixels, uint32_t width, uint32_t height) {
    const GrassColumns grass = grassColumnsFor(width, height);
    const std::vector<uint8_t> noGrass(width, 0);

    // A row's draws are taken first in one tight loop; the colours are computed from them afterwards.
    std::vector<int> draws(2 * static_cast<std::size_t>(width));
    float* pixel = pixels;
    for (uint32_t i = 0; i < height; ++i) {
        const std::size_t drawCount = 2 * grassInRow(grass, i);
        const uint8_t* grassColumns = grass.inPlainRows.data();
        if (drawCount == 0) {
            grassColumns = noGrass.data();
        } else if (i % grass.hashPeriod < 3) {
            grassColumns = grass.inDashRows.data();
        }
        for (std::size_t d = 0; d < drawCount; ++d) {
            draws[d] = nextPseudoRandom();
        }

        const int* draw = draws.data();
        for (uint32_t j = 0; j < width; ++j, pixel += 3) {
            Color color = kLineColor;
            if (grassColumns[j]) {
                const Color& green = kGrassPalette[draw[0] % 3];
                const float noise = static_cast<float>(draw[1]) / 32767.0f * 0.2f - 0.1f;
                draw += 2;
                color = {clampUnit(green.r + 0.3f * noise), clampUnit(green.g + noise),
                         clampUnit(green.b + 0.2f * noise)};
            }
            pixel[0] = color.r;
            pixel[1] = color.g;
            pixel[2] = color.b;
        }
    }
}
