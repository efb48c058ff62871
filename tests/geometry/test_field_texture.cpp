/*
 * Checks the generated field image and also how many pseudo-random values its generation consumes,
 * because code that draws afterwards continues from the same generator state. The fixture renders
 * the 1280 by 720 image once and its tests read pixels from that shared copy, while the draw-count
 * tests rerun the generator and compare the value that comes next. Each image starts from
 * resetPseudoRandom(), since a state left over from an earlier test would change the grass
 * colours.
 */
#include "geometry/field_texture.h"

#include "core/pseudo_random.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;

struct Pixel {
    float r;
    float g;
    float b;
    // The comparison is exact: a pixel counts as line only if all three channels are 1.0f, so a
    // nearly white one would be treated as grass.
    bool isWhite() const { return r == 1.0f && g == 1.0f && b == 1.0f; }
};

std::vector<float> generateFromInitialState(uint32_t width, uint32_t height) {
    resetPseudoRandom();
    // The fill of -1 lies outside the channel range of 0 to 1, so a channel that is not written
    // fails the range checks below. The cast comes first so that the product is computed in
    // std::size_t.
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 3, -1.0f);
    generateFieldTexture(pixels.data(), width, height);
    return pixels;
}

// The game's image, generated once from the generator's initial state and shared by the tests.
class GameFieldTexture : public testing::Test {
protected:
    static void SetUpTestSuite() { pixels = new std::vector<float>(generateFromInitialState(kWidth, kHeight)); }
    static void TearDownTestSuite() {
        delete pixels;
        pixels = nullptr;
    }
    static Pixel at(uint32_t row, uint32_t column) {
        // Rows follow each other with three floats per pixel: row 3, column 5 is pixel 3 * 1280 +
        // 5 = 3845, whose red channel is float 11535.
        const float* p = pixels->data() + 3 * (static_cast<std::size_t>(row) * kWidth + column);
        return {p[0], p[1], p[2]};
    }
    static std::vector<float>* pixels;
};
std::vector<float>* GameFieldTexture::pixels = nullptr;

TEST_F(GameFieldTexture, FirstGrassPixelComesFromTheFirstTwoDraws) {
    const Pixel first = at(3, 5);
    EXPECT_FLOAT_EQ(first.r, 0.12381512f);
    EXPECT_FLOAT_EQ(first.g, 0.36271706f);
    EXPECT_FLOAT_EQ(first.b, 0.07254342f);
}

TEST_F(GameFieldTexture, LinesFallOnTheirRowsAndColumns) {
    // Neighbouring cases pin an edge from both sides: (3, 4) is white and (3, 5) is not, so the
    // left line ends with column 4, and (3, 1275) against (3, 1276) starts the right one at column
    // 1276.
    const struct {
        uint32_t row;
        uint32_t column;
        bool white;
    } cases[] = {
        {0, 640, true},     {2, 1279, true},    {3, 4, true},       {3, 5, false},
        {3, 1275, false},   {3, 1276, true},    {14, 426, true},    {16, 428, true},
        {17, 426, false},   {14, 429, false},   {72, 700, true},    {74, 700, true},
        {75, 700, false},   {700, 0, true},     {700, 854, true},   {700, 855, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(at(c.row, c.column).isWhite(), c.white) << "row " << c.row << ", column " << c.column;
    }
}

TEST_F(GameFieldTexture, LinePixelsAreCountedAndGrassIsGreenest) {
    std::size_t linePixels = 0;
    for (uint32_t row = 0; row < kHeight; ++row) {
        for (uint32_t column = 0; column < kWidth; ++column) {
            const Pixel pixel = at(row, column);
            if (pixel.isWhite()) {
                ++linePixels;
            } else {
                ASSERT_GT(pixel.g, pixel.r) << "row " << row << ", column " << column;
                ASSERT_GT(pixel.g, pixel.b) << "row " << row << ", column " << column;
                ASSERT_GE(pixel.b, 0.0f);
            }
        }
    }
    EXPECT_EQ(linePixels, 45492u);
}

// Only grass pixels draw, two values each, so the tackler placement after it always sees the same state.
TEST_F(GameFieldTexture, DrawsTwoValuesPerGrassPixel) {
    resetPseudoRandom();
    int expectedNext = 0;
    // The <= adds one pass: 921600 - 45492 = 876108 grass pixels take 1752216 values, and the
    // extra draw leaves the value that must follow them in expectedNext.
    for (std::size_t draw = 0; draw <= 2 * (921600 - 45492); ++draw) {
        expectedNext = nextPseudoRandom();
    }
    generateFromInitialState(kWidth, kHeight);
    EXPECT_EQ(nextPseudoRandom(), expectedNext);
}

// A program that places the tacklers without drawing the field skips exactly what the drawing would take.
TEST(FieldTextureDrawCount, IsWhatGeneratingTheImageDraws) {
    for (const auto& [width, height] : {std::pair{kWidth, kHeight}, std::pair{64u, 48u}, std::pair{7u, 3u}}) {
        std::vector<float> pixels(static_cast<std::size_t>(width) * height * 3);
        resetPseudoRandom();
        generateFieldTexture(pixels.data(), width, height);
        // The next value stands in for the generator's state, so the two ways of advancing it can
        // be compared by one number.
        const int afterImage = nextPseudoRandom();
        resetPseudoRandom();
        for (std::size_t draw = 0; draw < fieldTextureDrawCount(width, height); ++draw) {
            nextPseudoRandom();
        }
        EXPECT_EQ(nextPseudoRandom(), afterImage) << width << "x" << height;
    }
}

TEST_F(GameFieldTexture, IsTheSameOnEveryRunFromTheInitialState) {
    EXPECT_EQ(generateFromInitialState(kWidth, kHeight), *pixels);
}

// Too small for one of the line spacings, which would otherwise divide by zero.
TEST(GenerateFieldTexture, TinyImagesAreFilledCompletely) {
    for (const auto& [width, height] : {std::pair{2u, 49u}, std::pair{1u, 1u}, std::pair{7u, 3u}}) {
        const std::vector<float> pixels = generateFromInitialState(width, height);
        for (const float channel : pixels) {
            ASSERT_GE(channel, 0.0f) << width << " x " << height;
            ASSERT_LE(channel, 1.0f) << width << " x " << height;
        }
    }
}
}  // namespace
