#pragma once
// TrueType glyphs and lines of text rendered into coverage masks, with stb_truetype.
#include "image.h"

#include <cstdint>
#include <string>
#include <vector>

struct Font {
    std::vector<uint8_t> fileBytes;  // the font file; stb_truetype reads glyphs straight from it
    std::vector<uint8_t> info;       // an stbtt_fontinfo, kept opaque so stb stays out of this header
};

// The font in the given TrueType file; throws std::runtime_error when it cannot be read.
Font loadFont(const std::string& path);

// Whether the font has a glyph for the code point.
bool hasGlyph(const Font& font, int codePoint);

struct GlyphMask {
    Coverage coverage;
    int offsetX = 0;  // of the mask's left edge from the pen position, in pixels
    int offsetY = 0;  // of the mask's top edge from the baseline, in pixels (negative is above)
    float advance = 0.0f;
};

// One glyph at the given height (ascender to descender) in pixels; scaleX widens it.
GlyphMask renderGlyph(const Font& font, int codePoint, float pixelHeight, float scaleX = 1.0f);

// The ascender of the font at the given pixel height, in pixels above the baseline.
float ascentPixels(const Font& font, float pixelHeight);

// An ASCII line of text cropped to its ink, at the given pixel height.
Coverage renderTextLine(const Font& font, const std::string& text, float pixelHeight);
