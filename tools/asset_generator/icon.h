#pragma once
// The game's desktop icon, cut from its own field drawing, and the PNG file it ships as.
#include "font_rasterizer.h"
#include "image.h"

#include <cstdint>
#include <vector>

// 256 x 256: the field's far end zone with "FENNICK" and the first yards below it, in a rounded square whose
// corners are transparent.
Image paintGameIcon(const Font& boldFont);

// An 8-bit RGBA PNG of the image; the same bytes for the same image.
std::vector<uint8_t> writePngFile(const Image& image);
