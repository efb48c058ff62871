#include "asset_files.h"

#include "block_compression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace {

struct ExpectedTexture {
    const char* path;
    const char* fourCc;
    uint32_t width;
    uint32_t height;
};

const ExpectedTexture kTextures[] = {
    {"assets/textures/wood_texture.dds", "DXT1", 512, 512},
    {"assets/textures/tiles_diffuse.dds", "DXT1", 512, 512},
    {"assets/textures/footballfield_fennick_no_grass.dds", "DXT1", 512, 1024},
    {"assets/textures/texture_win.dds", "DXT5", 1024, 256},
    {"assets/textures/texture_lose.dds", "DXT5", 1024, 256},
    {"assets/fonts/spritefont.dds", "DXT5", 384, 416},
};

uint32_t word(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

Image levelZero(const char* path) {
    const auto contents = readDdsFile(readAssetBytes(path));
    EXPECT_TRUE(contents.has_value()) << path;
    if (!contents) {
        return {};
    }
    return decompressLevel(contents->levels[0], contents->width, contents->height, contents->format);
}

float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class CommittedTexture : public testing::TestWithParam<ExpectedTexture> {};

// The game loads every level down to 1 x 1 and rejects any level that is not half the one before, so the
// header's level count and the bytes that follow must describe exactly that chain.
TEST_P(CommittedTexture, HoldsAFullHalvingMipChainInItsBlockFormat) {
    const ExpectedTexture& expected = GetParam();
    const std::vector<uint8_t> bytes = readAssetBytes(expected.path);
    ASSERT_GE(bytes.size(), 128u) << expected.path;
    EXPECT_EQ(std::memcmp(bytes.data(), "DDS ", 4), 0);
    EXPECT_EQ(word(bytes, 4), 124u);
    EXPECT_EQ(word(bytes, 12), expected.height);
    EXPECT_EQ(word(bytes, 16), expected.width);
    EXPECT_EQ(std::memcmp(bytes.data() + 84, expected.fourCc, 4), 0);
    EXPECT_EQ(word(bytes, 80) & 0x1u, 0u) << "opaque and alpha BC1 must not be confused: no alpha-pixels flag";

    const uint32_t levels = static_cast<uint32_t>(std::floor(std::log2(std::max(expected.width, expected.height)))) + 1;
    EXPECT_EQ(word(bytes, 28), levels);
    const size_t blockBytes = std::strcmp(expected.fourCc, "DXT1") == 0 ? 8 : 16;
    size_t total = 128;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t w = std::max(1u, expected.width >> level);
        const uint32_t h = std::max(1u, expected.height >> level);
        total += static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    }
    EXPECT_EQ(bytes.size(), total);
    EXPECT_LT(bytes.size(), 1500u * 1024u);
}

void PrintTo(const ExpectedTexture& texture, std::ostream* out) { *out << texture.path; }

// Named by the file's stem, which is already a valid test name (letters, digits and underscores).
INSTANTIATE_TEST_SUITE_P(AllTextures, CommittedTexture, testing::ValuesIn(kTextures),
                         [](const testing::TestParamInfo<ExpectedTexture>& testCase) {
                             return std::filesystem::path(testCase.param.path).stem().string();
                         });

// Text quads address byte c at column c % 12 and row c / 12 counted from v = 1, and sample the upper
// side of the cell at the top of the quad; these cells are found with those formulas, not the atlas code.
struct CellInk {
    int inked = 0;
    int borderInk = 0;
    float meanRow = 0.0f;  // 0 at the cell's top (smaller v), 1 at its bottom
};

CellInk inkOfCell(const Image& atlas, int byteValue) {
    const float cellU = 0.083333336f;
    const float cellV = 0.07692308f;
    const int column = byteValue % 12;
    const int row = byteValue / 12;
    const float uLeft = static_cast<float>(column) * cellU;
    const float vBottom = 1.0f - static_cast<float>(row) * cellV;
    const int left = static_cast<int>(std::lround(uLeft * static_cast<float>(atlas.width)));
    const int right = static_cast<int>(std::lround((uLeft + cellU) * static_cast<float>(atlas.width)));
    const int top = static_cast<int>(std::lround((vBottom - cellV) * static_cast<float>(atlas.height)));
    const int bottom = static_cast<int>(std::lround(vBottom * static_cast<float>(atlas.height)));
    CellInk ink;
    float rowSum = 0.0f;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (atlas.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)).a >= 0.5f) {
                ++ink.inked;
                rowSum += static_cast<float>(y - top) / static_cast<float>(bottom - top - 1);
                if (x == left || x == right - 1 || y == top || y == bottom - 1) {
                    ++ink.borderInk;
                }
            }
        }
    }
    ink.meanRow = ink.inked > 0 ? rowSum / static_cast<float>(ink.inked) : 0.0f;
    return ink;
}

TEST(SpriteFontAtlas, EveryCellIsWholeTexels) {
    const Image atlas = levelZero("assets/fonts/spritefont.dds");
    EXPECT_EQ(atlas.width % 12, 0u);
    EXPECT_EQ(atlas.height % 13, 0u);
}

TEST(SpriteFontAtlas, LettersSitUprightInTheCellsTheTextQuadsSample) {
    const Image atlas = levelZero("assets/fonts/spritefont.dds");
    for (char letter : std::string("ATCDHNOUW0123456789:")) {
        EXPECT_GT(inkOfCell(atlas, letter).inked, 20) << "glyph " << letter;
    }
    EXPECT_EQ(inkOfCell(atlas, ' ').inked, 0);
    EXPECT_EQ(inkOfCell(atlas, 0).inked, 0);
    // An underscore lies low in its cell and a caret high, so a cell turned over would show.
    EXPECT_GT(inkOfCell(atlas, '_').meanRow, 0.75f);
    EXPECT_LT(inkOfCell(atlas, '^').meanRow, 0.45f);
    // 'T' carries its ink in the top bar: more of it above the middle than below.
    EXPECT_LT(inkOfCell(atlas, 'T').meanRow, 0.5f);
}

TEST(SpriteFontAtlas, NoGlyphTouchesItsCellBorder) {
    const Image atlas = levelZero("assets/fonts/spritefont.dds");
    for (int byteValue = 0; byteValue < 156; ++byteValue) {
        EXPECT_EQ(inkOfCell(atlas, byteValue).borderInk, 0) << "byte " << byteValue;
    }
}

// The long plane maps u across the field from x = -26.5 and v along it with v = (z + 110) / 120, so the
// goal lines at z = -100 and z = 0 and the 50-yard line at z = -50 fall on these rows.
TEST(FieldMarkings, LinesFallWhereThePlanePutsTheField) {
    const Image field = levelZero("assets/textures/footballfield_fennick_no_grass.dds");
    auto rowOfZ = [&](float z) { return static_cast<uint32_t>((z + 110.0f) / 120.0f * static_cast<float>(field.height)); };
    auto columnOfX = [&](float x) { return static_cast<uint32_t>((x + 26.5f) / 53.0f * static_cast<float>(field.width)); };
    auto whiteNear = [&](uint32_t column, uint32_t row) {
        for (uint32_t y = row - 1; y <= row + 1; ++y) {
            if (luminance(field.at(column, y)) > 0.75f) {
                return true;
            }
        }
        return false;
    };
    for (float x : {-20.0f, -5.0f, 0.5f, 12.0f, 24.0f}) {
        EXPECT_TRUE(whiteNear(columnOfX(x), rowOfZ(-100.0f))) << "far goal line at x " << x;
        EXPECT_TRUE(whiteNear(columnOfX(x), rowOfZ(0.0f))) << "near goal line at x " << x;
        EXPECT_TRUE(whiteNear(columnOfX(x), rowOfZ(-50.0f))) << "50-yard line at x " << x;
        EXPECT_FALSE(whiteNear(columnOfX(x), rowOfZ(-47.5f))) << "between yard lines at x " << x;
    }
    const Color endZone = field.at(columnOfX(-24.0f), rowOfZ(-108.0f));
    EXPECT_GT(endZone.b, endZone.g);
    const Color turf = field.at(columnOfX(-3.0f), rowOfZ(-47.5f));
    EXPECT_GT(turf.g, turf.r);
    EXPECT_GT(turf.g, turf.b);
}

// The game writes its red word at u 0.5 ... 0.95, v 0.25 ... 0.5 of the banner; that part must be opaque
// and light so the word reads, while the transparent border takes the banner colour.
TEST(OutcomePictures, KeepALightOpaquePanelUnderTheWord) {
    for (const char* path : {"assets/textures/texture_win.dds", "assets/textures/texture_lose.dds"}) {
        const Image picture = levelZero(path);
        for (uint32_t y = picture.height / 4; y < picture.height / 2; ++y) {
            for (uint32_t x = picture.width / 2 + 8; x < picture.width * 95 / 100; ++x) {
                const Color& c = picture.at(x, y);
                ASSERT_GT(c.a, 0.95f) << path << " at " << x << ", " << y;
                ASSERT_GT(luminance(c), 0.8f) << path << " at " << x << ", " << y;
            }
        }
        EXPECT_LT(picture.at(0, 0).a, 0.05f) << path;
        EXPECT_LT(picture.at(picture.width - 1, picture.height - 1).a, 0.05f) << path;
        EXPECT_GT(picture.at(picture.width / 4, picture.height / 2).a, 0.95f) << path;
    }
}

}  // namespace
