/*
 * Turns each byte of a string into a quad of its own, with texture coordinates cut from a fixed
 * grid of glyph cells. Quads share no vertices, since neighbouring characters need different
 * texture coordinates at the same place. An empty string gives an empty mesh.
 */
#include "geometry/text_quads.h"

namespace {
constexpr float kCellWidth = 0.083333336f;
constexpr float kCellHeight = 0.07692308f;
constexpr uint32_t kAtlasColumns = 12;
}  // namespace

GeometryData createTextGeometry(const std::string& text, float startX, float startY, float size) {
    GeometryData quads;
    quads.positions.reserve(4 * text.size());
    quads.normals.reserve(4 * text.size());
    quads.textureCoordinates.reserve(4 * text.size());
    quads.indices.reserve(6 * text.size());

    float x = startX;
    for (const char character : text) {
        // Going through unsigned char keeps bytes from 128 up positive where char is signed. For
        // example, 'A' is 65, which gives column 5 and row 5, so left is about 0.417 and bottom
        // about 0.615.
        const auto code = static_cast<uint32_t>(static_cast<unsigned char>(character));
        const uint32_t column = code % kAtlasColumns;
        const uint32_t row = code / kAtlasColumns;
        const float left = static_cast<float>(column) * kCellWidth;
        const float bottom = 1.0f - static_cast<float>(row) * kCellHeight;
        const float right = left + kCellWidth;
        const float top = bottom - kCellHeight;

        // Taken before the four corners are appended, so it names the first of them.
        const auto base = static_cast<uint32_t>(quads.positions.size());
        quads.positions.insert(quads.positions.end(),
                               {{x, startY, 0.0f}, {x + size, startY, 0.0f}, {x + size, startY - size, 0.0f},
                                {x, startY - size, 0.0f}});
        quads.textureCoordinates.insert(quads.textureCoordinates.end(),
                                        {{left, bottom}, {right, bottom}, {right, top}, {left, top}});
        quads.normals.insert(quads.normals.end(), 4, {0.0f, 0.0f, 1.0f});
        quads.indices.insert(quads.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        x += size;
    }
    return quads;
}
