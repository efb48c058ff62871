/*
 * Paints one image holding a grid of glyphs, one cell for each byte value. atlasCodePoint says
 * which character a byte shows and atlasCell where its cell lies; paintSpriteFontAtlas joins the
 * two, rendering each glyph from the main font or the fallback. Code that looks glyphs up must
 * follow the same cell order, which counts rows from the bottom.
 */
#include "font_atlas.h"

#include <algorithm>
#include <cmath>

namespace {

// Code page 437 from 0 to 155: the symbols of the control codes, ASCII, then accented letters.
constexpr int kCodePage437[kAtlasGlyphCount] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
};

constexpr float kGlyphPixelHeight = 30.0f;
// Cells are square on screen and a monospace glyph is narrow, so glyphs are widened to fill more of the cell.
constexpr float kGlyphWidening = 1.3f;
constexpr int kCellMargin = 1;  // keeps linear filtering from bleeding a neighbour's ink into a cell

}  // namespace

// Zero means there is nothing to draw. It covers values outside the table, the space, and byte 0,
// whose table entry is itself zero.
int atlasCodePoint(int byteValue) {
    if (byteValue < 0 || byteValue >= kAtlasGlyphCount || byteValue == 0x20) {
        return 0;
    }
    return kCodePage437[byteValue];
}

// Byte 0 sits at the left of the bottom row and byte kAtlasColumns starts the row above it. The
// subtraction turns that count into a texel row measured from the top. byteValue must not be
// negative.
AtlasCell atlasCell(int byteValue) {
    const int column = byteValue % kAtlasColumns;
    const int rowFromBottom = byteValue / kAtlasColumns;
    return {column * kAtlasCellTexels, (kAtlasRows - 1 - rowFromBottom) * kAtlasCellTexels};
}

Image paintSpriteFontAtlas(const Font& font, const Font& fallback) {
    // The atlas starts fully transparent, so the cells skipped below stay blank.
    Image atlas = makeImage(kAtlasColumns * kAtlasCellTexels, kAtlasRows * kAtlasCellTexels, Color{0, 0, 0, 0});
    for (int byteValue = 0; byteValue < kAtlasGlyphCount; ++byteValue) {
        const int codePoint = atlasCodePoint(byteValue);
        if (codePoint == 0) {
            continue;
        }
        // The choice is made per character, and size and baseline then come from the chosen font.
        // A character missing from both fonts leaves its cell empty.
        const Font& source = hasGlyph(font, codePoint) ? font : fallback;
        if (!hasGlyph(source, codePoint)) {
            continue;
        }
        const GlyphMask glyph = renderGlyph(source, codePoint, kGlyphPixelHeight, kGlyphWidening);
        const AtlasCell cell = atlasCell(byteValue);
        // The advance is centred in the cell; ascender to descender fills it with a texel to spare above.
        const float baseline = 1.0f + std::round(ascentPixels(source, kGlyphPixelHeight));
        // An advance 4 texels narrower than the cell starts the pen at 2. A wider one gives a
        // negative start, and the bounds test below cuts off the excess.
        const int penX = static_cast<int>(std::lround((kAtlasCellTexels - glyph.advance) * 0.5f));
        for (int y = 0; y < glyph.coverage.height; ++y) {
            for (int x = 0; x < glyph.coverage.width; ++x) {
                const int cx = penX + glyph.offsetX + x;
                const int cy = static_cast<int>(baseline) + glyph.offsetY + y;
                // Tested in cell coordinates before the cell's origin is added, so overhanging ink
                // is cut instead of landing in a neighbouring cell.
                if (cx < kCellMargin || cy < kCellMargin || cx >= kAtlasCellTexels - kCellMargin || cy >= kAtlasCellTexels - kCellMargin) {
                    continue;
                }
                const float coverage = static_cast<float>(glyph.coverage.values[static_cast<size_t>(y) * glyph.coverage.width + x]) / 255.0f;
                Color& texel = atlas.at(static_cast<uint32_t>(cell.left + cx), static_cast<uint32_t>(cell.top + cy));
                const float value = std::max(texel.a, coverage);
                // Coverage goes into all four channels, which is white with its colour already
                // multiplied by alpha: half coverage stores 0.5 in each.
                texel = {value, value, value, value};
            }
        }
    }
    return atlas;
}
