#pragma once
// The sprite-font atlas: 12 columns by 13 rows of 32 x 32 texel cells, 384 x 416 in all. Byte c
// has the cell in column c % 12 from the left and row c / 12 from the bottom edge (texture v = 1),
// drawn upright; glyphs follow code page 437, so bytes 32 ... 126 are ASCII. Colour and alpha both
// carry the glyph's coverage: white letters on a transparent black ground.
#include "font_rasterizer.h"
#include "image.h"

constexpr int kAtlasColumns = 12;
constexpr int kAtlasRows = 13;
constexpr int kAtlasCellTexels = 32;
constexpr int kAtlasGlyphCount = 156;

// The Unicode code point that byte c (0 ... 155) shows; 0 for a blank cell.
int atlasCodePoint(int byteValue);

// The atlas from the main font, falling back to the second where the first lacks a glyph.
Image paintSpriteFontAtlas(const Font& font, const Font& fallback);

// The texel rectangle of a byte's cell: left column and top row in the stored image.
struct AtlasCell {
    int left;
    int top;
};
AtlasCell atlasCell(int byteValue);
