#include "geometry/mesh_compaction.h"

#include "geometry/tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {
using testing::ElementsAre;

// A corner of a triangle with every attribute it carries, as the shaders would read it.
using Corner = std::tuple<float, float, float, float, float, float, float, float, float, float, float>;

Corner cornerOf(const GeometryData& mesh, std::uint32_t vertex) {
    const glm::vec3 p = mesh.positions[vertex];
    const glm::vec3 c = mesh.colors.empty() ? glm::vec3(0.0f) : mesh.colors[vertex];
    const glm::vec3 n = mesh.normals[vertex];
    const glm::vec2 t = mesh.textureCoordinates[vertex];
    return {p.x, p.y, p.z, c.x, c.y, c.z, n.x, n.y, n.z, t.x, t.y};
}

float longestEdgeOf(const GeometryData& mesh, std::size_t first) {
    const glm::vec3 a = mesh.positions[mesh.indices[first]];
    const glm::vec3 b = mesh.positions[mesh.indices[first + 1]];
    const glm::vec3 c = mesh.positions[mesh.indices[first + 2]];
    return std::max({glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
}

// The corners of every triangle whose longest edge reaches the bound, in drawing order.
std::vector<Corner> cornersOfTrianglesReaching(const GeometryData& mesh, float smallestEdge) {
    std::vector<Corner> corners;
    for (std::size_t first = 0; first < mesh.indices.size(); first += 3) {
        if (longestEdgeOf(mesh, first) >= smallestEdge) {
            for (std::size_t corner = first; corner < first + 3; ++corner) {
                corners.push_back(cornerOf(mesh, mesh.indices[corner]));
            }
        }
    }
    return corners;
}

// Vertices with plain attributes; the caller adds the triangles.
GeometryData meshOf(const std::vector<glm::vec3>& positions) {
    GeometryData mesh;
    mesh.positions = positions;
    mesh.normals.assign(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    mesh.textureCoordinates.assign(positions.size(), glm::vec2(0.5f, 0.5f));
    return mesh;
}

// Whether a triangle survives depends on its longest edge only, compared with the bound itself.
TEST(CompactGeometry, TriangleStaysExactlyWhenItsLongestEdgeReachesTheBound) {
    const float bound = kSubPixelTriangleEdge;
    const struct {
        const char* what;
        glm::vec3 b;
        glm::vec3 c;
        bool kept;
    } cases[] = {
        {"all edges a tenth of the bound", {bound * 0.1f, 0, 0}, {0, bound * 0.1f, 0}, false},
        {"longest edge just below the bound", {bound * 0.99f, 0, 0}, {0, bound * 0.1f, 0}, false},
        {"longest edge exactly the bound", {bound, 0, 0}, {bound * 0.5f, 0, 0}, true},
        {"longest edge twice the bound", {bound * 2.0f, 0, 0}, {0, bound * 0.5f, 0}, true},
        {"a sliver: one long edge, no area to speak of", {1.0f, 0, 0}, {0.5f, 1e-9f, 0}, true},
        {"all three corners in one point", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        GeometryData mesh = meshOf({{0, 0, 0}, c.b, c.c});
        mesh.indices = {0, 1, 2};
        const GeometryData compacted = compactGeometry(mesh, bound);
        EXPECT_EQ(compacted.indices.size(), c.kept ? 3u : 0u) << c.what;
    }
}

// The tiny triangle's private corner goes; the corners it shares with a kept triangle stay.
TEST(CompactGeometry, VerticesOnlyDroppedTrianglesUsedAreDropped) {
    GeometryData mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-6f, 0, 0}, {0, 0, 1e-6f}, {5, 5, 5}});
    mesh.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}};
    mesh.indices = {0, 3, 4, 0, 1, 2};
    const GeometryData compacted = compactGeometry(mesh, kSubPixelTriangleEdge);
    EXPECT_THAT(compacted.positions, ElementsAre(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)));
    EXPECT_THAT(compacted.colors, ElementsAre(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)));
    EXPECT_THAT(compacted.indices, ElementsAre(0u, 1u, 2u));
    EXPECT_EQ(compacted.normals.size(), 3u);
    EXPECT_EQ(compacted.textureCoordinates.size(), 3u);
}

// Another triangle list over the same vertices loses its tiny triangles alike, keeps the vertices it alone
// uses, and follows the vertices to their new places.
TEST(CompactGeometry, OtherTrianglesAreCompactedAlike) {
    GeometryData mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-6f, 0, 0}, {0, 0, 1e-6f}, {5, 5, 5}, {1, 0, 0}});
    mesh.indices = {0, 3, 4, 0, 1, 2};
    // Vertex 6 is a copy of vertex 1; vertex 5 is used by the other triangles only.
    std::vector<std::uint32_t> other = {0, 3, 4, 0, 6, 5, 1, 2, 5};
    std::vector<std::uint32_t> alsoEmpty;
    const std::vector<std::vector<std::uint32_t>*> lists{&other, &alsoEmpty};
    const GeometryData compacted = compactGeometry(mesh, kSubPixelTriangleEdge, lists);
    EXPECT_THAT(compacted.positions,
                ElementsAre(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(5, 5, 5)));
    EXPECT_THAT(compacted.indices, ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(other, ElementsAre(0u, 1u, 3u, 1u, 2u, 3u));
    EXPECT_TRUE(alsoEmpty.empty());

    std::vector<std::uint32_t> beyondLastVertex = {0, 1, 7};
    const std::vector<std::vector<std::uint32_t>*> beyond{&beyondLastVertex};
    EXPECT_THROW(compactGeometry(mesh, kSubPixelTriangleEdge, beyond), std::runtime_error);
    std::vector<std::uint32_t> halfTriangle = {0, 1};
    const std::vector<std::vector<std::uint32_t>*> half{&halfTriangle};
    EXPECT_THROW(compactGeometry(mesh, kSubPixelTriangleEdge, half), std::runtime_error);
}

// Two copies of one vertex become one; a copy that differs in any attribute, even only in the sign of a
// zero, stays a vertex of its own.
TEST(CompactGeometry, VerticesMergeOnlyWhenEqualInEveryAttributeBitForBit) {
    const struct {
        const char* what;
        void (*changeSecondCopy)(GeometryData&);
        std::size_t vertices;
    } cases[] = {
        {"an exact copy", [](GeometryData&) {}, 3},
        {"another normal", [](GeometryData& m) { m.normals[3] = {0, 0, 1}; }, 4},
        {"another texture coordinate", [](GeometryData& m) { m.textureCoordinates[3] = {0.5f, 0.25f}; }, 4},
        {"another colour", [](GeometryData& m) { m.colors[3] = {0, 0, 0}; }, 4},
        {"minus zero in the position", [](GeometryData& m) { m.positions[3].z = -0.0f; }, 4},
    };
    for (const auto& c : cases) {
        // Vertex 3 starts as a copy of vertex 0.
        GeometryData mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
        mesh.colors.assign(4, glm::vec3(1.0f));
        mesh.indices = {0, 1, 2, 3, 2, 1};
        c.changeSecondCopy(mesh);
        const GeometryData compacted = compactGeometry(mesh, kSubPixelTriangleEdge);
        EXPECT_EQ(compacted.positions.size(), c.vertices) << c.what;
        EXPECT_EQ(compacted.colors.size(), c.vertices) << c.what;
        EXPECT_EQ(cornersOfTrianglesReaching(compacted, 0.0f), cornersOfTrianglesReaching(mesh, 0.0f)) << c.what;
    }
}

TEST(CompactGeometry, MeshWithoutColoursGetsNoColours) {
    GeometryData mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.indices = {0, 1, 2};
    EXPECT_TRUE(compactGeometry(mesh, kSubPixelTriangleEdge).colors.empty());
}

TEST(CompactGeometry, MeshThatBreaksItsShapeIsAFatalError) {
    GeometryData beyondLastVertex = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    beyondLastVertex.indices = {0, 1, 3};
    EXPECT_THROW(compactGeometry(beyondLastVertex, kSubPixelTriangleEdge), std::runtime_error);

    GeometryData shortNormals = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    shortNormals.normals.pop_back();
    shortNormals.indices = {0, 1, 2};
    EXPECT_THROW(compactGeometry(shortNormals, kSubPixelTriangleEdge), std::runtime_error);

    GeometryData halfTriangle = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    halfTriangle.indices = {0, 1};
    EXPECT_THROW(compactGeometry(halfTriangle, kSubPixelTriangleEdge), std::runtime_error);
}

// The game's tree: every triangle that reaches the bound is drawn as before, corner for corner and in the
// same order, from far fewer triangles and vertices.
TEST(CompactGeometry, GameTreeKeepsEveryVisibleTriangleFromAFractionOfTheMesh) {
    const GeometryData tree = createLSystemTreeGeometry("B[+B]B[-B]B");
    const GeometryData compacted = compactGeometry(tree, kSubPixelTriangleEdge);
    const std::vector<Corner> expected = cornersOfTrianglesReaching(tree, kSubPixelTriangleEdge);
    EXPECT_EQ(cornersOfTrianglesReaching(compacted, 0.0f), expected);
    EXPECT_LT(compacted.indices.size() * 10, tree.indices.size());
    EXPECT_LT(compacted.positions.size() * 5, tree.positions.size());
    EXPECT_EQ(compacted.colors.size(), compacted.positions.size());
    EXPECT_EQ(compacted.normals.size(), compacted.positions.size());
    EXPECT_EQ(compacted.textureCoordinates.size(), compacted.positions.size());
}
}  // namespace
