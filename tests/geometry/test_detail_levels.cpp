#include "geometry/detail_levels.h"

#include "geometry/mesh_compaction.h"
#include "geometry/primitives.h"
#include "geometry/tree.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace {
constexpr auto kBounds = kSceneDetailLevelBounds;

// A flat square of side 1 made of n x n quads, all facing up.
GeometryData flatGrid(std::uint32_t n) {
    GeometryData grid;
    for (std::uint32_t row = 0; row <= n; ++row) {
        for (std::uint32_t column = 0; column <= n; ++column) {
            grid.positions.emplace_back(static_cast<float>(column) / static_cast<float>(n), 0.0f,
                                        static_cast<float>(row) / static_cast<float>(n));
            grid.normals.emplace_back(0.0f, 1.0f, 0.0f);
            grid.textureCoordinates.emplace_back(0.0f, 0.0f);
        }
    }
    for (std::uint32_t row = 0; row < n; ++row) {
        for (std::uint32_t column = 0; column < n; ++column) {
            const std::uint32_t corner = row * (n + 1) + column;
            grid.indices.insert(grid.indices.end(), {corner, corner + n + 1, corner + 1, corner + 1, corner + n + 1,
                                                     corner + n + 2});
        }
    }
    return grid;
}

// The shape every leveled mesh keeps: level 0 is the mesh, the levels lie one after another in the indices,
// each with at least a quarter fewer triangles and no smaller error than the one before.
void expectWellFormedLevels(const GeometryData& mesh, const LeveledGeometry& leveled) {
    EXPECT_EQ(leveled.mesh.positions, mesh.positions);
    EXPECT_EQ(leveled.mesh.normals, mesh.normals);
    EXPECT_EQ(leveled.mesh.textureCoordinates, mesh.textureCoordinates);
    ASSERT_FALSE(leveled.levels.empty());
    EXPECT_TRUE(std::equal(mesh.indices.begin(), mesh.indices.end(), leveled.mesh.indices.begin()));
    std::uint32_t next = 0;
    for (std::size_t at = 0; at < leveled.levels.size(); ++at) {
        const DetailLevel& level = leveled.levels[at];
        EXPECT_EQ(level.firstIndex, next) << at;
        EXPECT_EQ(level.indexCount % 3, 0u) << at;
        next = level.firstIndex + level.indexCount;
        if (at > 0) {
            EXPECT_LE(level.indexCount * 4, leveled.levels[at - 1].indexCount * 3) << at;
            EXPECT_GE(level.error, leveled.levels[at - 1].error) << at;
        }
    }
    EXPECT_EQ(next, leveled.mesh.indices.size());
    EXPECT_TRUE(std::all_of(leveled.mesh.indices.begin(), leveled.mesh.indices.end(),
                            [&mesh](std::uint32_t index) { return index < mesh.positions.size(); }));
}

// A flat grid loses inner vertices at no error, while its outline, an open border, keeps every vertex.
TEST(BuildDetailLevels, FlatGridLosesInnerVerticesAndKeepsItsOutline) {
    constexpr std::uint32_t n = 8;
    const GeometryData grid = flatGrid(n);
    const LeveledGeometry leveled = buildDetailLevels(grid, kBounds);
    expectWellFormedLevels(grid, leveled);
    ASSERT_EQ(leveled.levels.size(), 2u);  // a flat square cannot stray further
    const DetailLevel& level = leveled.levels[1];
    EXPECT_NEAR(level.error, 0.0f, 1e-5f);
    const auto begin = leveled.mesh.indices.begin() + level.firstIndex;
    const std::vector<std::uint32_t> used(begin, begin + level.indexCount);
    for (std::uint32_t row = 0; row <= n; ++row) {
        for (std::uint32_t column = 0; column <= n; ++column) {
            const bool onOutline = row == 0 || column == 0 || row == n || column == n;
            const bool kept = std::find(used.begin(), used.end(), row * (n + 1) + column) != used.end();
            if (onOutline) {
                EXPECT_TRUE(kept) << row << " " << column;
            }
        }
    }
}

// Where two colour regions meet, the outline's vertices are two vertices at one place. On a flat grid with a
// round patch of another texture coordinate, sliding them along the outline would cost no geometric error
// but change the patch's shape: every one of them stays.
TEST(BuildDetailLevels, OutlineOfARegionOfOtherAttributesStays) {
    constexpr std::uint32_t n = 16;
    GeometryData grid = flatGrid(n);
    const auto inPatch = [](glm::vec3 p) { return glm::distance(glm::vec2(p.x, p.z), glm::vec2(0.5f)) < 0.3f; };
    std::vector<std::uint32_t> twinOf(grid.positions.size(), 0);
    std::vector<std::uint32_t> outline;
    for (std::size_t first = 0; first < grid.indices.size(); first += 3) {
        const glm::vec3 centre = (grid.positions[grid.indices[first]] + grid.positions[grid.indices[first + 1]] +
                                  grid.positions[grid.indices[first + 2]]) / 3.0f;
        if (!inPatch(centre)) {
            continue;
        }
        for (std::size_t corner = first; corner < first + 3; ++corner) {
            const std::uint32_t v = grid.indices[corner];
            if (twinOf[v] == 0) {
                twinOf[v] = static_cast<std::uint32_t>(grid.positions.size());
                grid.positions.push_back(grid.positions[v]);
                grid.normals.push_back(grid.normals[v]);
                grid.textureCoordinates.push_back({1.0f, 1.0f});
            }
            grid.indices[corner] = twinOf[v];
        }
    }
    // A vertex keeps its twin's company on the outline when some triangle outside the patch still uses it.
    for (std::uint32_t v = 0; v < twinOf.size(); ++v) {
        if (twinOf[v] != 0 && std::find(grid.indices.begin(), grid.indices.end(), v) != grid.indices.end()) {
            outline.push_back(v);
        }
    }
    ASSERT_GT(outline.size(), 8u);
    const LeveledGeometry leveled = buildDetailLevels(grid, kBounds);
    expectWellFormedLevels(grid, leveled);
    ASSERT_GE(leveled.levels.size(), 2u);
    const DetailLevel& coarsest = leveled.levels.back();
    const auto begin = leveled.mesh.indices.begin() + coarsest.firstIndex;
    const std::vector<std::uint32_t> used(begin, begin + coarsest.indexCount);
    for (std::uint32_t v : outline) {
        EXPECT_NE(std::find(used.begin(), used.end(), v), used.end()) << v;
        EXPECT_NE(std::find(used.begin(), used.end(), twinOf[v]), used.end()) << v;
    }
}

// Every corner of a level is a vertex of the sphere; how far a triangle's centre sinks below the round
// surface is how far that level strays from it. The full mesh already sinks a little, and a level may sink
// at most its error further.
TEST(BuildDetailLevels, SphereLevelsStayWithinTheirError) {
    constexpr float kRadius = 2.0f;
    const GeometryData sphere = createSphereGeometry(16, 16, kRadius);
    const LeveledGeometry leveled = buildDetailLevels(sphere, kBounds);
    expectWellFormedLevels(sphere, leveled);
    ASSERT_GE(leveled.levels.size(), 3u);
    EXPECT_EQ(leveled.levels[0].indexCount, sphere.indices.size());
    EXPECT_EQ(leveled.levels[0].error, 0.0f);
    const auto deepestCentre = [&leveled](const DetailLevel& level) {
        float deepest = 0.0f;
        for (std::uint32_t first = level.firstIndex; first < level.firstIndex + level.indexCount; first += 3) {
            const glm::vec3 centre = (leveled.mesh.positions[leveled.mesh.indices[first]] +
                                      leveled.mesh.positions[leveled.mesh.indices[first + 1]] +
                                      leveled.mesh.positions[leveled.mesh.indices[first + 2]]) / 3.0f;
            deepest = std::max(deepest, kRadius - glm::length(centre));
        }
        return deepest;
    };
    const float fullMeshDepth = deepestCentre(leveled.levels[0]);
    for (std::size_t at = 1; at < leveled.levels.size(); ++at) {
        const DetailLevel& level = leveled.levels[at];
        EXPECT_GT(level.error, 0.0f) << at;
        EXPECT_LE(deepestCentre(level), fullMeshDepth + level.error) << at;
    }
}

// A coarser drawing made elsewhere (here the first half of the sphere's triangles, said to stray by 0.3) joins the levels after
// the mesh's own, followed by its simplifications, whose errors count from the coarser drawing's.
TEST(AppendCoarserLevels, CoarserDrawingAndItsSimplificationsFollowTheMeshsLevels) {
    const GeometryData sphere = createSphereGeometry(16, 16, 2.0f);
    LeveledGeometry leveled = buildDetailLevels(sphere, {});
    const std::vector<std::uint32_t> halfOfIt(sphere.indices.begin(),
                                               sphere.indices.begin() + static_cast<std::ptrdiff_t>(sphere.indices.size() / 2));
    appendCoarserLevels(leveled, halfOfIt, 0.3f, kBounds);
    expectWellFormedLevels(sphere, leveled);
    ASSERT_GE(leveled.levels.size(), 3u);
    EXPECT_EQ(leveled.levels[1].indexCount, halfOfIt.size());
    EXPECT_EQ(leveled.levels[1].error, 0.3f);
    EXPECT_TRUE(std::equal(halfOfIt.begin(), halfOfIt.end(), leveled.mesh.indices.begin() + leveled.levels[1].firstIndex));
    EXPECT_GT(leveled.levels.back().error, 0.3f);

    // A drawing that saves nothing is no level; its simplifications still are.
    LeveledGeometry again = buildDetailLevels(sphere, {});
    appendCoarserLevels(again, sphere.indices, 0.3f, kBounds);
    expectWellFormedLevels(sphere, again);
    ASSERT_GE(again.levels.size(), 2u);
    EXPECT_LT(again.levels[1].indexCount, sphere.indices.size());
    EXPECT_GT(again.levels[1].error, 0.3f);
}

// Edge collapses leave the game tree's branches as they are; the four-sided ones take its levels further, at
// no smaller error than theirs.
TEST(BuildTreeDetailLevels, CoarserBranchesGoBelowWhatEdgeCollapsesReach) {
    LSystemTree generated = createLSystemTree("B[+B]B[-B]B");
    std::vector<std::vector<std::uint32_t>*> branchLists;
    for (CoarserBranches& branches : generated.coarserBranches) {
        branchLists.push_back(&branches.indices);
    }
    const GeometryData tree = compactGeometry(generated.mesh, kSubPixelTriangleEdge, branchLists);
    const LeveledGeometry collapsed = buildDetailLevels(tree, kBounds);
    const LeveledGeometry leveled = buildTreeDetailLevels(tree, generated.coarserBranches, kBounds);
    expectWellFormedLevels(tree, leveled);
    ASSERT_GE(leveled.levels.size(), 3u);
    EXPECT_EQ(leveled.levels[1].indexCount, collapsed.levels[1].indexCount);
    EXPECT_LT(leveled.levels[2].indexCount * 2, collapsed.levels.back().indexCount);
    EXPECT_EQ(leveled.levels[2].error, std::max(leveled.levels[1].error, generated.coarserBranches[0].error));
}

TEST(BuildDetailLevels, WithoutBoundsOrTrianglesOnlyTheMeshItself) {
    const GeometryData sphere = createSphereGeometry(8, 8, 1.0f);
    const LeveledGeometry alone = buildDetailLevels(sphere, {});
    expectWellFormedLevels(sphere, alone);
    EXPECT_EQ(alone.levels.size(), 1u);

    const LeveledGeometry empty = buildDetailLevels(GeometryData{}, kBounds);
    ASSERT_EQ(empty.levels.size(), 1u);
    EXPECT_EQ(empty.levels[0].indexCount, 0u);
}
}  // namespace
