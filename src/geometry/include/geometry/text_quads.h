#pragma once
// Text as textured quads over a sprite-font atlas of 12 columns x 13 rows: byte c uses the cell in
// column c mod 12 (from the left) and row c div 12 (from the bottom, texture v = 1). No character mapping.
#include "geometry/geometry_data.h"

#include <string>

// One size x size quad per byte, left to right from startX with a fixed advance of size, in normalised
// device coordinates; startY is the bottom edge of the line and startY - size its top. No colours.
GeometryData createTextGeometry(const std::string& text, float startX, float startY, float size);
