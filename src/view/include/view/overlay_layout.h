#pragma once
// Where the overlay's words and banners go on a window of any shape. The overlay is laid out once for a
// square window, in normalised device coordinates (y = -1 at the top): that is exactly the picture of the
// 800 x 800 window. Any other window scales it about the centre by its aspect, so that letters stay square and
// a banner keeps its shape: a wide window keeps the overlay's height and narrows it, a narrow one keeps its
// width and lowers it, so nothing is ever cut off.
#include "geometry/geometry_data.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Every glyph of the overlay is this many device units of the square layout, a twentieth of its half-height.
inline constexpr float kOverlayGlyphSize = 0.05f;
// The outline: the glyphs again, this far each way in the square layout (two pixels of the 800 x 800 window).
inline constexpr float kOverlayOutlineOffset = 0.005f;
// The outline lies between the words (depth 0) and the banner pictures (which sit 0.0001 behind theirs).
inline constexpr float kOverlayOutlineDepth = 0.00005f;

struct OverlayScale {
    float x = 1.0f;
    float y = 1.0f;
};

// The scale that fits the square layout into a window of this size; (1, 1) for a square window.
OverlayScale overlayScaleFor(std::uint32_t width, std::uint32_t height);

// The scale as a model matrix, for meshes laid out in the square layout.
glm::mat4 overlayMatrix(OverlayScale scale);

// The banner picture's model matrix: the banner quad halved in height, brought forward to depth 0 and scaled
// onto the window, so it spans x from -0.5 to 0.5 and y from -0.1 to 0.1 of the square layout.
glm::mat4 bannerModelMatrix(OverlayScale scale);

// One line of text in the square layout; y is the bottom edge of its glyphs.
struct OverlayLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const OverlayLine&) const = default;
};

// The start x that centres a line of text on the screen.
float centredLineX(const std::string& text);

// The glyph quads of every line, scaled onto the window.
GeometryData overlayTextGeometry(const std::vector<OverlayLine>& lines, OverlayScale scale);
// The outline drawn under them: the same quads shifted in the eight directions, slightly behind.
GeometryData overlayOutlineGeometry(const std::vector<OverlayLine>& lines, OverlayScale scale);
