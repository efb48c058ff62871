/*
 * Fits the square overlay layout to the window and builds the meshes of its text. Callers get a
 * scale from overlayScaleFor and pass the same one to the text, outline and banner functions, so
 * that all three stay aligned. Both text functions go through appendLine, which adds one piece of
 * text at a time to a growing mesh.
 */
#include "view/overlay_layout.h"

#include "geometry/text_quads.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>

namespace {
// Appends the glyph quads of one line, moved by offset, then scaled onto the window.
void appendLine(GeometryData& mesh, const OverlayLine& line, glm::vec3 offset, OverlayScale scale) {
    const GeometryData glyphs = createTextGeometry(line.text, line.x + offset.x, line.y + offset.y, kOverlayGlyphSize);
    // Taken before any vertex is appended: the glyph indices count from 0, so they must be shifted
    // past the vertices already there. With 8 present, index 2 becomes 10.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const glm::vec3& position : glyphs.positions) {
        // The x and y offset went in before scaling, so an outline narrows with its letters; depth
        // is left unscaled.
        mesh.positions.emplace_back(position.x * scale.x, position.y * scale.y, position.z + offset.z);
    }
    for (const std::uint32_t index : glyphs.indices) {
        mesh.indices.push_back(base + index);
    }
    mesh.normals.insert(mesh.normals.end(), glyphs.normals.begin(), glyphs.normals.end());
    mesh.textureCoordinates.insert(mesh.textureCoordinates.end(), glyphs.textureCoordinates.begin(),
                                   glyphs.textureCoordinates.end());
}
}  // namespace

OverlayScale overlayScaleFor(std::uint32_t width, std::uint32_t height) {
    // A zero side would leave no usable aspect, so it gets the same (1, 1) as a square window.
    if (width == 0 || height == 0 || width == height) {
        return {};
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Only the longer side is shrunk, so no factor exceeds 1: 1600 x 800 gives (0.5, 1) and 400 x
    // 800 gives (1, 0.5).
    return aspect > 1.0f ? OverlayScale{1.0f / aspect, 1.0f} : OverlayScale{1.0f, aspect};
}

glm::mat4 overlayMatrix(OverlayScale scale) { return glm::scale(glm::mat4(1.0f), glm::vec3(scale.x, scale.y, 1.0f)); }

glm::mat4 bannerModelMatrix(OverlayScale scale) {
    // The product applies right to left: height halved, then the shift in depth, then the window
    // scale.
    return overlayMatrix(scale) * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -0.01f)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.5f, 1.0f));
}

// Half the text's width to the left of 0: "PAUSED" has six characters and starts at -0.15.
float centredLineX(const std::string& text) { return -0.5f * kOverlayGlyphSize * static_cast<float>(text.size()); }

GeometryData overlayTextGeometry(const std::vector<OverlayLine>& lines, OverlayScale scale) {
    GeometryData mesh;
    for (const OverlayLine& line : lines) {
        appendLine(mesh, line, glm::vec3(0.0f), scale);
    }
    return mesh;
}

GeometryData overlayOutlineGeometry(const std::vector<OverlayLine>& lines, OverlayScale scale) {
    // A space has no ink to outline; its eight copies would only be shaded for nothing, which on a machine
    // of two cores is a large part of the frame (the start card is a third spaces).
    constexpr glm::vec2 kDirections[] = {{-1.0f, -1.0f}, {0.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 0.0f},
                                         {1.0f, 0.0f},   {-1.0f, 1.0f}, {0.0f, 1.0f},  {1.0f, 1.0f}};
    GeometryData mesh;
    for (const OverlayLine& line : lines) {
        for (std::size_t start = line.text.find_first_not_of(' '); start != std::string::npos;) {
            // The last word has no space after it, so find returns npos and min cuts that to the
            // text's length.
            const std::size_t end = std::min(line.text.find(' ', start), line.text.size());
            // Each word keeps its column in the full line: in "P: RESUME" the second word begins
            // at character 3, 0.15 to the right of line.x.
            const OverlayLine word{line.text.substr(start, end - start),
                                   line.x + kOverlayGlyphSize * static_cast<float>(start), line.y};
            for (const glm::vec2 direction : kDirections) {
                appendLine(mesh, word, glm::vec3(direction * kOverlayOutlineOffset, kOverlayOutlineDepth), scale);
            }
            start = line.text.find_first_not_of(' ', end);
        }
    }
    return mesh;
}
