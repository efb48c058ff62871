/*
 * Checks how a string becomes textured quads: one quad of four vertices and six indices per byte,
 * with the byte value choosing a cell in an atlas of 12 columns and 13 rows. The tests cover one
 * glyph in full, the advance between glyphs, unusual bytes and empty text.
 */
#include "geometry/text_quads.h"

#include "geometry/vector_expectations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {
using testing::ElementsAre;

// The given point is the quad's upper left corner, and the glyph extends right and down by its
// size. 'A' is 65 = 5 * 12 + 5, so u starts at 5/12 = 0.4167 and v at 1 - 5/13 = 0.6154.
TEST(CreateTextGeometry, LetterAIsOneQuadOverItsAtlasCell) {
    const GeometryData text = createTextGeometry("A", -0.95f, -0.9f, 0.05f);
    ASSERT_EQ(text.positions.size(), 4u);
    EXPECT_TRUE(vectorsNear(text.positions[0], {-0.95f, -0.9f, 0.0f}));
    EXPECT_TRUE(vectorsNear(text.positions[1], {-0.9f, -0.9f, 0.0f}));
    EXPECT_TRUE(vectorsNear(text.positions[2], {-0.9f, -0.95f, 0.0f}));
    EXPECT_TRUE(vectorsNear(text.positions[3], {-0.95f, -0.95f, 0.0f}));
    EXPECT_TRUE(vectorsNear(text.textureCoordinates[0], {0.41666669f, 0.6153846f}));
    EXPECT_TRUE(vectorsNear(text.textureCoordinates[1], {0.5f, 0.6153846f}));
    EXPECT_TRUE(vectorsNear(text.textureCoordinates[2], {0.5f, 0.5384615f}));
    EXPECT_TRUE(vectorsNear(text.textureCoordinates[3], {0.41666669f, 0.5384615f}));
    for (const glm::vec3& normal : text.normals) {
        EXPECT_TRUE(vectorsNear(normal, {0.0f, 0.0f, 1.0f}));
    }
    EXPECT_THAT(text.indices, ElementsAre(0, 1, 2, 0, 2, 3));
    EXPECT_TRUE(text.colors.empty());
}

TEST(CreateTextGeometry, GlyphsAdvanceByTheirSizeWithTheirOwnIndices) {
    const GeometryData text = createTextGeometry("TACKLED", 0.0f, 0.0f, 0.05f);
    ASSERT_EQ(text.positions.size(), 28u);
    ASSERT_EQ(text.indices.size(), 42u);
    EXPECT_EQ(text.normals.size(), 28u);
    EXPECT_EQ(text.textureCoordinates.size(), 28u);
    // The second glyph repeats the pattern 0, 1, 2, 0, 2, 3 shifted by its first vertex, 4.
    EXPECT_THAT(std::vector<uint32_t>(text.indices.begin() + 6, text.indices.begin() + 12),
                ElementsAre(4, 5, 6, 4, 6, 7));
    EXPECT_TRUE(vectorsNear(text.positions[4], {0.05f, 0.0f, 0.0f}));
    // Vertex 24 opens the seventh glyph, six advances of 0.05 from the start.
    EXPECT_TRUE(vectorsNear(text.positions[24], {0.3f, 0.0f, 0.0f}));
}

// Every byte is its own cell, counted from the bottom-left: nothing is skipped, mapped or broken.
TEST(CreateTextGeometry, ByteValueSelectsTheCell) {
    const struct {
        // A std::string built with a length keeps the zero byte, which would end a C string.
        std::string text;
        float left;
        float bottom;
    } cases[] = {
        {" ", 8 * 0.083333336f, 1.0f - 2 * 0.07692308f},
        {"\n", 10 * 0.083333336f, 1.0f},
        {std::string(1, '\0'), 0.0f, 1.0f},
        // Bytes above 127 count as unsigned values, beyond the atlas's last row.
        {std::string(1, static_cast<char>(200)), 8 * 0.083333336f, 1.0f - 16 * 0.07692308f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.text[0])));
        const GeometryData text = createTextGeometry(c.text, 0.0f, 0.0f, 0.05f);
        ASSERT_EQ(text.positions.size(), 4u);
        EXPECT_TRUE(vectorsNear(text.textureCoordinates[0], {c.left, c.bottom}));
        // Vertex 2 is the opposite corner, one cell further in u and one lower in v.
        EXPECT_TRUE(vectorsNear(text.textureCoordinates[2], {c.left + 0.083333336f, c.bottom - 0.07692308f}));
    }
}

TEST(CreateTextGeometry, EmptyTextGivesAnEmptyMesh) {
    const GeometryData text = createTextGeometry("", 0.0f, 0.0f, 0.05f);
    EXPECT_TRUE(text.positions.empty());
    EXPECT_TRUE(text.indices.empty());
}
}  // namespace
