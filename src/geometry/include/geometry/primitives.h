#pragma once
// Simple meshes built on the CPU. Angles are radians; none of these fills colors.
// Screen-space quads use normalised device coordinates: x = -1 at the left, y = -1 at the top.
#include "geometry/geometry_data.h"

#include <cstdint>
#include <vector>

// A capped cylinder along Y from -height/2 to +height/2: 2 + 4 * segments vertices, 12 * segments indices.
GeometryData createCylinderGeometry(uint32_t segments, float height, float radius);
// The triangles of createCylinderGeometry(segments, ...) over its own vertices, with only every step-th
// position of each ring used: a cylinder of segments / step sides. step must divide segments.
std::vector<uint32_t> createCylinderIndices(uint32_t segments, uint32_t step);
// A rectangle in the XZ plane at y = 0, centred on the origin, facing +Y.
GeometryData createPlaneGeometry(float width, float depth);
// A UV sphere with poles on Y: 2 + (latitudeSegments - 1) * longitudeSegments vertices. With fewer than
// two latitude segments there is no ring, so only the two poles are returned, without indices.
GeometryData createSphereGeometry(uint32_t longitudeSegments, uint32_t latitudeSegments, float radius);
// The band along the top 15 % of the screen behind the heads-up display.
GeometryData createHudBandGeometry();
// The quad in the middle of the screen that shows the outcome banner.
GeometryData createBannerQuadGeometry();
