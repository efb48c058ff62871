#pragma once
// Coarser copies of a mesh for drawing it far away: each level is a shorter triangle list over the same
// vertices, with the largest distance by which its surface strays from the full mesh.
#include "geometry/geometry_data.h"
#include "geometry/tree.h"

#include <array>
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

// The bounds the scene's meshes are simplified with, as shares of a mesh's extent: each roughly doubles the
// distance from which its level may be drawn.
inline constexpr std::array kSceneDetailLevelBounds{0.0025f, 0.005f, 0.01f, 0.02f, 0.04f};

// The mesh with a simplified level for each bound in relativeErrors (fractions of the mesh's extent, rising),
// each simplified from the full mesh by edge collapses as far as its bound allows. A level must remove a quarter
// of the previous level's triangles: one that does not is skipped while there is no simplified level yet, and
// ends the list after that. The vertex arrays are the mesh's own, unchanged, so every level draws with the full
// mesh's vertex buffers.
LeveledGeometry buildDetailLevels(const GeometryData& mesh, std::span<const float> relativeErrors);

// Appends coarserTriangles (a triangle list over the leveled mesh's vertices that strays from the full mesh by
// at most coarserError) as a level, and then its own simplified levels for each bound, their errors added to
// coarserError. Each is kept only where it has a quarter fewer triangles than the last level kept, and its
// error is at least that level's.
void appendCoarserLevels(LeveledGeometry& leveled, const std::vector<std::uint32_t>& coarserTriangles,
                         float coarserError, std::span<const float> relativeErrors);

// The tree's levels: its own for the first bound, then for each coarser drawing of its branches (fewer sides
// first) one of that level's leaves with those branches, at the larger of the two errors, and that level's
// simplifications. Edge collapses cannot thin the branches themselves: every ring vertex is pinned where a cap
// meets a side.
LeveledGeometry buildTreeDetailLevels(const GeometryData& tree, const std::vector<CoarserBranches>& coarserBranches,
                                      std::span<const float> relativeErrors);
