#include "geometry/mesh_compaction.h"
#include "scene/draw_mesh.h"

#include <gtest/gtest.h>

namespace {
// Two triangles sharing an edge, as an OBJ model arrives: three vertices of their own each. The colour
// floats are chosen so that the shared corners (0 and 3, 2 and 4) read the same two floats from the colour
// stream, although none of them reads its own colour.
GeometryData colouredQuad() {
    const float f[18] = {2.25f, 2.5f, 5.0f, 6.0f, 2.75f, 3.0f, 2.25f, 2.5f, 2.75f,
                         3.0f,  7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f};
    GeometryData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.normals.assign(6, {0, 0, 1});
    mesh.textureCoordinates.assign(6, {0.25f, 0.75f});
    for (int vertex = 0; vertex < 6; ++vertex) {
        mesh.colors.emplace_back(f[3 * vertex], f[3 * vertex + 1], f[3 * vertex + 2]);
    }
    mesh.indices = {0, 1, 2, 3, 4, 5};
    return mesh;
}

// Vertex i reads floats 2i and 2i + 1 of the colour array, which may belong to another vertex's colour.
TEST(StreamTwoAsTextureCoordinates, EachVertexKeepsTheTwoFloatsItReadsFromTheColourStream) {
    const GeometryData resolved = withStreamTwoAsTextureCoordinates(colouredQuad());
    EXPECT_TRUE(resolved.colors.empty());
    ASSERT_EQ(resolved.textureCoordinates.size(), 6u);
    const glm::vec2 expected[] = {{2.25f, 2.5f}, {5.0f, 6.0f}, {2.75f, 3.0f},
                                  {2.25f, 2.5f}, {2.75f, 3.0f}, {7.0f, 8.0f}};
    for (std::size_t vertex = 0; vertex < 6; ++vertex) {
        EXPECT_EQ(resolved.textureCoordinates[vertex], expected[vertex]) << "vertex " << vertex;
    }
    EXPECT_EQ(resolved.positions, colouredQuad().positions);
    EXPECT_EQ(resolved.indices, colouredQuad().indices);
}

// Merged as it is, the quad's shared corners would read other floats; resolved first, every corner of every
// triangle still reads what it read before.
TEST(StreamTwoAsTextureCoordinates, MergingAResolvedMeshKeepsWhatEveryCornerReads) {
    const GeometryData original = withStreamTwoAsTextureCoordinates(colouredQuad());
    const GeometryData merged = compactGeometry(original, 0.0f);
    ASSERT_EQ(merged.indices.size(), original.indices.size());
    EXPECT_EQ(merged.positions.size(), 4u) << "the two shared corners are merged";
    for (std::size_t corner = 0; corner < original.indices.size(); ++corner) {
        EXPECT_EQ(merged.textureCoordinates[merged.indices[corner]],
                  original.textureCoordinates[original.indices[corner]])
            << "corner " << corner;
    }
}

TEST(StreamTwoAsTextureCoordinates, AMeshWithoutColoursIsUnchanged) {
    GeometryData mesh = colouredQuad();
    mesh.colors.clear();
    const GeometryData resolved = withStreamTwoAsTextureCoordinates(mesh);
    EXPECT_EQ(resolved.textureCoordinates, mesh.textureCoordinates);
    EXPECT_EQ(resolved.positions, mesh.positions);
}
}  // namespace
