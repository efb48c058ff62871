#pragma once
// Coarser copies of a mesh for drawing it far away: each level is a shorter triangle list over the same
// vertices, with the largest distance by which its surface strays from the full mesh.
#include "geometry/geometry_data.h"

#include <cstdint>
#include <span>
#include <vector>

// One level's triangles: a range of the leveled mesh's indices, and how far (in model units) they may lie
// from the full mesh's surface.
struct DetailLevel {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    float error = 0.0f;
};

// The mesh whose indices hold every level one after another; level 0 is the mesh itself with error 0,
// and each later level has fewer triangles and a larger error than the one before.
struct LeveledGeometry {
    GeometryData mesh;
    std::vector<DetailLevel> levels;
};

// The mesh with a simplified level for each bound in relativeErrors (fractions of the mesh's extent, rising),
// each simplified from the full mesh as far as its bound allows. A level that removes less than a tenth of the
// previous level's triangles ends the list, since drawing it saves too little to be worth a switch. The vertex
// arrays are the mesh's own, unchanged, so every level draws with the full mesh's vertex buffers.
LeveledGeometry buildDetailLevels(const GeometryData& mesh, std::span<const float> relativeErrors);
