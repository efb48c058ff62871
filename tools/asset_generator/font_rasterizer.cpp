/*
 * Turns a TrueType file into 8-bit coverage masks through stb_truetype. loadFont fills a Font, and
 * the other functions take that Font and read the stbtt_fontinfo stored in its info bytes.
 * renderTextLine builds on renderGlyph: it places one mask per character along a pen, measures the
 * box around the ink, then merges the masks into one.
 */
#include "font_rasterizer.h"

#include <stb_truetype.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

const stbtt_fontinfo& fontInfo(const Font& font) { return *reinterpret_cast<const stbtt_fontinfo*>(font.info.data()); }

}  // namespace

Font loadFont(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("Unable to open the font file " + path);
    }
    Font font;
    font.fileBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    font.info.resize(sizeof(stbtt_fontinfo));
    auto* info = reinterpret_cast<stbtt_fontinfo*>(font.info.data());
    // The fontinfo keeps a pointer into fileBytes, so those bytes must stay in place for as long
    // as the Font is used; moving a Font keeps its buffer. The empty test comes first because stb
    // reads the header without knowing the length.
    if (font.fileBytes.empty() || !stbtt_InitFont(info, font.fileBytes.data(), stbtt_GetFontOffsetForIndex(font.fileBytes.data(), 0))) {
        throw std::runtime_error("Unable to read the font file " + path);
    }
    return font;
}

// Glyph index 0 is the font's missing-glyph shape, so it counts as having none.
bool hasGlyph(const Font& font, int codePoint) { return stbtt_FindGlyphIndex(&fontInfo(font), codePoint) != 0; }

float ascentPixels(const Font& font, float pixelHeight) {
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&fontInfo(font), &ascent, &descent, &lineGap);
    // The scale maps ascent minus descent to pixelHeight: with ascent 1500, descent -500 and a
    // height of 40 it is 0.02, which gives 30 pixels.
    return static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&fontInfo(font), pixelHeight);
}

GlyphMask renderGlyph(const Font& font, int codePoint, float pixelHeight, float scaleX) {
    const stbtt_fontinfo& info = fontInfo(font);
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    GlyphMask glyph;
    int advance = 0, leftBearing = 0;
    stbtt_GetCodepointHMetrics(&info, codePoint, &advance, &leftBearing);
    glyph.advance = static_cast<float>(advance) * scale * scaleX;
    int width = 0, height = 0;
    // A glyph without ink, such as a space, yields no bitmap. Its mask stays 0 x 0, but the
    // advance set above still moves the pen.
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&info, scale * scaleX, scale, codePoint, &width, &height,
                                                     &glyph.offsetX, &glyph.offsetY);
    if (bitmap != nullptr) {
        glyph.coverage.width = width;
        glyph.coverage.height = height;
        glyph.coverage.values.assign(bitmap, bitmap + static_cast<size_t>(width) * height);
        stbtt_FreeBitmap(bitmap, nullptr);
    }
    return glyph;
}

Coverage renderTextLine(const Font& font, const std::string& text, float pixelHeight) {
    struct Placed {
        GlyphMask glyph;
        int x;
    };
    std::vector<Placed> placed;
    float pen = 0.0f;
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (size_t i = 0; i < text.size(); ++i) {
        const int codePoint = static_cast<unsigned char>(text[i]);
        GlyphMask glyph = renderGlyph(font, codePoint, pixelHeight);
        // The pen stays fractional and is rounded only to place a mask, so rounding errors do not
        // add up along the line.
        const int x = static_cast<int>(std::lround(pen)) + glyph.offsetX;
        if (glyph.coverage.width > 0) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + glyph.coverage.width);
            minY = std::min(minY, glyph.offsetY);
            maxY = std::max(maxY, glyph.offsetY + glyph.coverage.height);
        }
        pen += glyph.advance;
        if (i + 1 < text.size()) {
            pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&fontInfo(font), codePoint, static_cast<unsigned char>(text[i + 1]))) *
                   stbtt_ScaleForPixelHeight(&fontInfo(font), pixelHeight);
        }
        placed.push_back({std::move(glyph), x});
    }
    Coverage line;
    // Without ink the limits keep their starting values, and an empty mask is returned.
    if (minX > maxX) {
        return line;
    }
    line.width = maxX - minX;
    line.height = maxY - minY;
    line.values.assign(static_cast<size_t>(line.width) * line.height, 0);
    for (const Placed& p : placed) {
        for (int y = 0; y < p.glyph.coverage.height; ++y) {
            for (int x = 0; x < p.glyph.coverage.width; ++x) {
                const int tx = p.x - minX + x;
                const int ty = p.glyph.offsetY - minY + y;
                uint8_t& target = line.values[static_cast<size_t>(ty) * line.width + tx];
                // Taking the maximum keeps the blank texels of one glyph's box from erasing a
                // neighbour it overlaps.
                target = std::max(target, p.glyph.coverage.values[static_cast<size_t>(y) * p.glyph.coverage.width + x]);
            }
        }
    }
    return line;
}
