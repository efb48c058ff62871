#pragma once
// Smaller copies of meshes that draw the same picture: triangles too small to reach a pixel sample go,
// with the vertices only they used, and vertices equal in every attribute become one.
#include "geometry/geometry_data.h"

#include <cstdint>
#include <span>
#include <vector>

// The distance between two pixel samples at the near plane (0.1) with the default 60 degree field of
// view on a window up to 3840 pixels across, 2 * 0.1 * tan(30 degrees) / 3840 = 3.007e-5 units, rounded
// down; nothing is drawn nearer than that plane, so a triangle whose every edge is shorter spans less
// than one sample step wherever it is drawn.
inline constexpr float kSubPixelTriangleEdge = 3.0e-5f;

// A copy of the mesh without the triangles whose longest edge is below smallestEdge, without the
// vertices no remaining triangle uses, and with vertices whose attributes are equal bit for bit merged
// into the first of them. Kept triangles keep their order and their corners' order, kept vertices
// their relative order. Every vertex array must be empty or as long as positions and every index must
// name a vertex; otherwise it is a fatal error (ERROR line, glfwTerminate, std::runtime_error).
GeometryData compactGeometry(const GeometryData& mesh, float smallestEdge);

// The same, compacting as well each of otherTriangleLists, other triangle lists over the mesh's vertices
// (coarser drawings of it): their triangles below smallestEdge go too, the vertices they use are kept, and
// they are rewritten to index the compacted vertices. An index beyond the last vertex, or a count not a
// multiple of three, is a fatal error.
GeometryData compactGeometry(const GeometryData& mesh, float smallestEdge,
                             std::span<std::vector<std::uint32_t>* const> otherTriangleLists);
