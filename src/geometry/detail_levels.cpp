#include "geometry/detail_levels.h"

#include "word_array_hash.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {
// A level must drop at least this share of the previous level's triangles to be kept: a switch changes the
// shading a little (the simplifier keeps the surface, not how the normals spread over it), which is worth it
// only for a real saving. Once a simplified level exists and the next, doubled bound drops less, larger bounds
// hardly pay either, and the slow simplification stops there.
constexpr float kSmallestWorthwhileSaving = 0.25f;
// The simplifier's error is an estimate from the planes of the original triangles; on a sphere, whose true
// surface is known, its coarsest level strayed 1.3 times as far as estimated, so every estimate is taken
// this much larger.
constexpr float kErrorEstimateMargin = 1.5f;

// A position as its bits, the way the simplifier tells positions apart.
using PositionBits = std::array<std::uint32_t, 3>;

// The positions with every vertex that repeats an earlier one's moved by a few units in the last place, so
// that the simplifier sees each edge where the attributes change (a colour region's outline, a hard edge) as
// an open border, which it can be told to keep where it is; as a seam it would slide along it and move the
// outline over the surface however small the geometric error.
std::vector<glm::vec3> positionsWithSeamsAsBorders(const std::vector<glm::vec3>& positions) {
    std::vector<glm::vec3> apart = positions;
    std::unordered_map<PositionBits, int, WordArrayHash<std::tuple_size_v<PositionBits>>> timesSeen;
    timesSeen.reserve(positions.size());
    for (glm::vec3& position : apart) {
        const PositionBits bits{std::bit_cast<std::uint32_t>(position.x), std::bit_cast<std::uint32_t>(position.y),
                                std::bit_cast<std::uint32_t>(position.z)};
        const int earlier = timesSeen[bits]++;
        for (int step = 0; step < earlier; ++step) {
            position.x = std::nextafter(position.x, std::numeric_limits<float>::infinity());
        }
    }
    return apart;
}

bool savesEnough(std::size_t indexCount, const DetailLevel& previous) {
    return static_cast<float>(indexCount) <= static_cast<float>(previous.indexCount) * (1.0f - kSmallestWorthwhileSaving);
}
}  // namespace

LeveledGeometry buildDetailLevels(const GeometryData& mesh, std::span<const float> relativeErrors) {
    LeveledGeometry leveled;
    leveled.mesh = mesh;
    leveled.levels.push_back({0, static_cast<std::uint32_t>(mesh.indices.size()), 0.0f});
    if (mesh.indices.empty() || mesh.positions.empty()) {
        return leveled;
    }
    // Edge collapses onto existing vertices: every kept corner keeps its normal and texture coordinate, and
    // the borders and seams stay where they are. Merging on a grid (meshopt_simplifySloppy) removes far more
    // of the tree, but gives its thin branches another vertex's normals, which changes their shading visibly
    // however small the geometric error.
    const std::vector<glm::vec3> apart = positionsWithSeamsAsBorders(mesh.positions);
    const float* positions = &apart[0].x;
    const float scale = meshopt_simplifyScale(positions, mesh.positions.size(), sizeof(glm::vec3));
    std::vector<std::uint32_t> simplified(mesh.indices.size());
    for (float bound : relativeErrors) {
        float reachedError = 0.0f;
        const std::size_t count =
            meshopt_simplify(simplified.data(), mesh.indices.data(), mesh.indices.size(), positions,
                             mesh.positions.size(), sizeof(glm::vec3), 0, bound, meshopt_SimplifyLockBorder,
                             &reachedError);
        const DetailLevel& previous = leveled.levels.back();
        if (!savesEnough(count, previous)) {
            if (leveled.levels.size() > 1) {
                break;
            }
            continue;
        }
        const auto first = static_cast<std::uint32_t>(leveled.mesh.indices.size());
        leveled.mesh.indices.insert(leveled.mesh.indices.end(), simplified.begin(),
                                    simplified.begin() + static_cast<std::ptrdiff_t>(count));
        // The error must rise with the level even where the simplifier stopped short of its bound.
        leveled.levels.push_back(
            {first, static_cast<std::uint32_t>(count), std::max(reachedError * scale * kErrorEstimateMargin, previous.error)});
    }
    return leveled;
}

void appendCoarserLevels(LeveledGeometry& leveled, const std::vector<std::uint32_t>& coarserTriangles,
                         float coarserError, std::span<const float> relativeErrors) {
    GeometryData coarser;
    coarser.positions = leveled.mesh.positions;
    coarser.indices = coarserTriangles;
    const LeveledGeometry simplified = buildDetailLevels(coarser, relativeErrors);
    for (const DetailLevel& level : simplified.levels) {
        const DetailLevel& previous = leveled.levels.back();
        if (!savesEnough(level.indexCount, previous)) {
            continue;
        }
        const auto first = static_cast<std::uint32_t>(leveled.mesh.indices.size());
        const auto begin = simplified.mesh.indices.begin() + level.firstIndex;
        leveled.mesh.indices.insert(leveled.mesh.indices.end(), begin, begin + level.indexCount);
        leveled.levels.push_back({first, level.indexCount, std::max(coarserError + level.error, previous.error)});
    }
}

LeveledGeometry buildTreeDetailLevels(const GeometryData& tree, const std::vector<CoarserBranches>& coarserBranches,
                                      std::span<const float> relativeErrors) {
    // Past the first bound the edge collapses hardly thin the tree further, and each costs as much as the first.
    LeveledGeometry leveled = buildDetailLevels(tree, relativeErrors.first(std::min<std::size_t>(1, relativeErrors.size())));
    const DetailLevel own = leveled.levels.back();
    std::vector<std::uint32_t> leaves;
    const auto isLeaf = [&tree](std::uint32_t vertex) { return tree.colors[vertex] == kTreeLeafColor; };
    for (std::uint32_t first = own.firstIndex; first < own.firstIndex + own.indexCount; first += 3) {
        const auto corners = leveled.mesh.indices.begin() + first;
        if (tree.colors.size() == tree.positions.size() && std::all_of(corners, corners + 3, isLeaf)) {
            leaves.insert(leaves.end(), corners, corners + 3);
        }
    }
    for (const CoarserBranches& branches : coarserBranches) {
        std::vector<std::uint32_t> coarser = branches.indices;
        coarser.insert(coarser.end(), leaves.begin(), leaves.end());
        appendCoarserLevels(leveled, coarser, std::max(own.error, branches.error), relativeErrors);
    }
    return leveled;
}
