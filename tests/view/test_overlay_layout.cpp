#include "view/overlay_layout.h"

#include "geometry/primitives.h"
#include "geometry/text_quads.h"
#include "view/hud_lines.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
struct WindowSize {
    std::uint32_t width;
    std::uint32_t height;
};

const std::vector<WindowSize> kWindowSizes = {{800, 800}, {1000, 600}, {500, 900}, {1920, 1080}};

// A device coordinate as a pixel position of the window (x from the left, y from the top).
glm::vec2 pixelOf(glm::vec2 device, WindowSize window) {
    return {(device.x + 1.0f) * 0.5f * static_cast<float>(window.width),
            (device.y + 1.0f) * 0.5f * static_cast<float>(window.height)};
}

// Every line the HUD can show at once, in its two kinds of moment: the start of a play, paused, and a
// record touchdown, with numbers as long as they get.
std::vector<OverlayLine> everyHudLine() {
    PlayState start;
    start.paused = true;
    start.truckMoves = 5;
    PlayState decided;
    decided.firstOutcome = Outcome::Touchdown;
    decided.clockSeconds = 9999.9f;
    decided.playerPosition = glm::vec3(0.0f, 0.0f, -150.0f);
    RunScore score;
    score.touchdowns = 999;
    score.tackles = 999;
    score.best = {99999, 100};
    score.playSetNewBest = true;
    std::vector<OverlayLine> lines = composeHudLines(start, score);
    const std::vector<OverlayLine> more = composeHudLines(decided, score);
    lines.insert(lines.end(), more.begin(), more.end());
    lines.push_back({"TOUCHDOWN", 0.0f, 0.0f});
    return lines;
}

// The overlay of the square window is the one laid out in device coordinates, vertex for vertex.
TEST(OverlayLayout, TheSquareWindowKeepsEveryVertexOfTheLayout) {
    const OverlayScale scale = overlayScaleFor(800, 800);
    const std::vector<OverlayLine> lines = everyHudLine();
    std::vector<glm::vec3> laidOut;
    for (const OverlayLine& line : lines) {
        const GeometryData glyphs = createTextGeometry(line.text, line.x, line.y, 0.05f);
        laidOut.insert(laidOut.end(), glyphs.positions.begin(), glyphs.positions.end());
    }
    EXPECT_EQ(overlayTextGeometry(lines, scale).positions, laidOut);
    const glm::mat4 banner = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -0.01f)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.5f, 1.0f));
    EXPECT_EQ(bannerModelMatrix(scale), banner);
}

// Letters stay square and as high as a fortieth of the window's shorter side, the banner keeps its 5:1 and
// stays centred, and nothing reaches outside the window.
TEST(OverlayLayout, EveryWindowShapeKeepsTheOverlaysProportionsInsideTheWindow) {
    for (const WindowSize window : kWindowSizes) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
        const OverlayScale scale = overlayScaleFor(window.width, window.height);
        const float glyphPixels = static_cast<float>(std::min(window.width, window.height)) / 40.0f;
        for (const GeometryData& mesh :
             {overlayTextGeometry(everyHudLine(), scale), overlayOutlineGeometry(everyHudLine(), scale)}) {
            ASSERT_EQ(mesh.positions.size() % 4, 0u);
            for (std::size_t quad = 0; quad < mesh.positions.size(); quad += 4) {
                const glm::vec2 bottomLeft = pixelOf(mesh.positions[quad], window);
                const glm::vec2 topRight = pixelOf(mesh.positions[quad + 2], window);
                EXPECT_NEAR(topRight.x - bottomLeft.x, glyphPixels, 0.01f);
                EXPECT_NEAR(bottomLeft.y - topRight.y, glyphPixels, 0.01f);
            }
            for (const glm::vec3& position : mesh.positions) {
                EXPECT_LE(std::abs(position.x), 1.0f);
                EXPECT_LE(std::abs(position.y), 1.0f);
            }
        }
        const GeometryData quad = createBannerQuadGeometry();
        glm::vec2 lowest(1e9f);
        glm::vec2 highest(-1e9f);
        for (const glm::vec3& position : quad.positions) {
            const glm::vec2 pixel = pixelOf(glm::vec2(bannerModelMatrix(scale) * glm::vec4(position, 1.0f)), window);
            lowest = glm::min(lowest, pixel);
            highest = glm::max(highest, pixel);
        }
        const glm::vec2 size = highest - lowest;
        EXPECT_NEAR(size.x, 5.0f * size.y, 1.0f);
        EXPECT_NEAR((lowest.x + highest.x) / 2.0f, static_cast<float>(window.width) / 2.0f, 0.5f);
        EXPECT_NEAR((lowest.y + highest.y) / 2.0f, static_cast<float>(window.height) / 2.0f, 0.5f);
        EXPECT_GE(lowest.x, 0.0f);
        EXPECT_LE(highest.x, static_cast<float>(window.width));
    }
}

// The outline is the words' quads once in each of the eight directions, between the words and the banner; a
// space gets none, as it has no ink.
TEST(OverlayLayout, TheOutlineSurroundsEveryGlyphJustBehindTheWords) {
    const std::vector<OverlayLine> word = {{"A", 0.0f, 0.0f}};
    const GeometryData outline = overlayOutlineGeometry(word, OverlayScale{});
    ASSERT_EQ(outline.positions.size(), 8u * 4u);
    EXPECT_EQ(outline.indices.size(), 8u * 6u);
    glm::vec2 lowest(1e9f);
    glm::vec2 highest(-1e9f);
    for (const glm::vec3& position : outline.positions) {
        lowest = glm::min(lowest, glm::vec2(position));
        highest = glm::max(highest, glm::vec2(position));
        EXPECT_FLOAT_EQ(position.z, kOverlayOutlineDepth);
    }
    EXPECT_FLOAT_EQ(lowest.x, -kOverlayOutlineOffset);
    EXPECT_FLOAT_EQ(highest.x, 0.05f + kOverlayOutlineOffset);
    EXPECT_FLOAT_EQ(lowest.y, -0.05f - kOverlayOutlineOffset);
    EXPECT_FLOAT_EQ(highest.y, kOverlayOutlineOffset);
    EXPECT_EQ(outline.indices[6], 4u) << "each copy's quads index their own vertices";
}

TEST(OverlayLayout, SpacesGetNoOutlineAndTheWordsKeepTheirPlaces) {
    const GeometryData spaced = overlayOutlineGeometry({{"  A B ", 0.1f, 0.2f}}, OverlayScale{});
    const GeometryData alone = overlayOutlineGeometry(
        {{"A", 0.1f + 2 * kOverlayGlyphSize, 0.2f}, {"B", 0.1f + 4 * kOverlayGlyphSize, 0.2f}}, OverlayScale{});
    EXPECT_EQ(spaced.positions, alone.positions);
    EXPECT_TRUE(overlayOutlineGeometry({{"   ", 0.0f, 0.0f}}, OverlayScale{}).positions.empty());
}
}  // namespace
