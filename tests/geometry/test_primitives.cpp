/*
 * Checks the vertex and index layouts that the cylinder, plane, sphere and screen quad builders
 * produce. Each test first pins the array sizes, then compares chosen vertices through
 * expectVertex and chosen index runs exactly, because other index buffers are built over the same
 * vertex numbering. expectConsistentArrays adds the rules shared by these meshes. Sizes are
 * asserted before fixed offsets are used, so a mesh that is too short ends its test instead of
 * being read past its end.
 */
#include "geometry/primitives.h"

#include "geometry/vector_expectations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
using testing::ElementsAre;
using testing::ElementsAreArray;

struct ExpectedVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 textureCoordinate;
};

// The trace puts the vertex number into each failure message, since many calls share these lines.
// A failed ASSERT_LT returns from this helper only, so the calling test goes on to its next
// vertex.
void expectVertex(const GeometryData& mesh, std::size_t index, const ExpectedVertex& expected) {
    SCOPED_TRACE("vertex " + std::to_string(index));
    ASSERT_LT(index, mesh.positions.size());
    EXPECT_TRUE(vectorsNear(mesh.positions[index], expected.position));
    EXPECT_TRUE(vectorsNear(mesh.normals[index], expected.normal));
    EXPECT_TRUE(vectorsNear(mesh.textureCoordinates[index], expected.textureCoordinate));
}

// Holds for an indexed triangle list without vertex colours: one normal and one texture coordinate
// per position, three indices per triangle, and no index past the last vertex. The index check is
// an ASSERT so that the first bad index ends the loop instead of flooding the log.
void expectConsistentArrays(const GeometryData& mesh) {
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    EXPECT_EQ(mesh.textureCoordinates.size(), mesh.positions.size());
    EXPECT_TRUE(mesh.colors.empty());
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    for (const uint32_t index : mesh.indices) {
        ASSERT_LT(index, mesh.positions.size());
    }
}

// Two cap centres plus four vertices for the only segment give 6. The next segment wraps round to
// the same one, so each of the four triangles repeats an index, as in 0, 2, 2, and covers no area.
TEST(CreateCylinderGeometry, OneSegmentClosesOnItself) {
    const GeometryData cylinder = createCylinderGeometry(1, 2.0f, 1.0f);
    EXPECT_EQ(cylinder.positions.size(), 6u);
    EXPECT_THAT(cylinder.indices, ElementsAre(0, 2, 2, 1, 4, 4, 3, 3, 5, 5, 3, 5));
    expectConsistentArrays(cylinder);
}

// Every second ring position of the twelve-segment cylinder: a hexagonal cylinder over the same vertices,
// its last side closing on segment 0.
TEST(CreateCylinderIndices, EveryStepthRingPositionGivesFewerSides) {
    // Step 1 visits every ring position and must reproduce the full cylinder's index buffer, order
    // included.
    EXPECT_EQ(createCylinderIndices(12, 1), createCylinderGeometry(12, 2.0f, 0.1f).indices);
    const std::vector<uint32_t> hexagonal = createCylinderIndices(12, 2);
    ASSERT_EQ(hexagonal.size(), 6u * 12u);
    // A step of 2 makes segment 2 the neighbour of segment 0. Its vertices start at 2 + 2 * 4 =
    // 10, where the full cylinder would use 6.
    EXPECT_THAT(std::vector<uint32_t>(hexagonal.begin(), hexagonal.begin() + 12),
                ElementsAre(0, 2, 10, 1, 12, 4, 3, 11, 13, 13, 3, 5));
    // The sixth side starts at segment 10, vertex 2 + 10 * 4 = 42, and returns to vertex 2.
    EXPECT_THAT(std::vector<uint32_t>(hexagonal.end() - 12, hexagonal.end()),
                ElementsAre(0, 42, 2, 1, 4, 44, 43, 3, 5, 5, 43, 45));
}

// Vertices 0 and 1 are the cap centres. Each segment then adds four: bottom cap, bottom side, top
// cap, top side. Cap and side vertices share a position but need different normals and texture
// coordinates, hence 2 + 12 * 4 = 50 vertices. Two cap and two side triangles per segment make 12
// * 12 = 144 indices.
TEST(CreateCylinderGeometry, TwelveSegmentsGiveTheBranchCylinder) {
    const GeometryData cylinder = createCylinderGeometry(12, 2.0f, 0.1f);
    ASSERT_EQ(cylinder.positions.size(), 50u);
    ASSERT_EQ(cylinder.indices.size(), 144u);
    expectConsistentArrays(cylinder);

    expectVertex(cylinder, 0, {{0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.5f, 0.5f}});
    expectVertex(cylinder, 1, {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f}});
    expectVertex(cylinder, 2, {{0.1f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.5f}});
    expectVertex(cylinder, 3, {{0.1f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f}});
    expectVertex(cylinder, 4, {{0.1f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.5f}});
    expectVertex(cylinder, 5, {{0.1f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f}});
    // The angle is a twelfth of a full turn, 30 degrees, so vertex 6 opens segment 1. Its cap
    // texture coordinate runs against z: v falls as the sine grows.
    const float c = std::cos(0.5235988f);
    const float s = std::sin(0.5235988f);
    expectVertex(cylinder, 6, {{0.1f * c, -1.0f, 0.1f * s}, {0.0f, -1.0f, 0.0f}, {c * 0.5f + 0.5f, 0.5f - s * 0.5f}});
    // Segment 3 sits a quarter turn round, where z is the full radius; vertex 17 is its top side.
    expectVertex(cylinder, 17, {{0.0f, 1.0f, 0.1f}, {0.0f, 0.0f, 1.0f}, {0.25f, 1.0f}});

    EXPECT_THAT(std::vector<uint32_t>(cylinder.indices.begin(), cylinder.indices.begin() + 12),
                ElementsAre(0, 2, 6, 1, 8, 4, 3, 7, 9, 9, 3, 5));
    // The last segment joins segment 0 instead of a seam vertex.
    EXPECT_THAT(std::vector<uint32_t>(cylinder.indices.end() - 12, cylinder.indices.end()),
                ElementsAre(0, 46, 2, 1, 4, 48, 47, 3, 5, 5, 47, 49));
}

// The plane is centred on the origin, so 100 by 53 reaches 50 and 26.5 either way. The texture is
// turned against the axes: u grows with z, while v falls as x grows.
TEST(CreatePlaneGeometry, SpansWidthAlongXAndDepthAlongZ) {
    const GeometryData plane = createPlaneGeometry(100.0f, 53.0f);
    ASSERT_EQ(plane.positions.size(), 4u);
    expectVertex(plane, 0, {{-50.0f, 0.0f, -26.5f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f}});
    expectVertex(plane, 1, {{50.0f, 0.0f, -26.5f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f}});
    expectVertex(plane, 2, {{50.0f, 0.0f, 26.5f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f}});
    expectVertex(plane, 3, {{-50.0f, 0.0f, 26.5f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_THAT(plane.indices, ElementsAre(0, 1, 2, 2, 3, 0));
    expectConsistentArrays(plane);
}

// The poles are stored first, followed by 15 rings of 16 columns: 2 + 15 * 16 = 242. The two fans
// take 2 * 16 * 3 = 96 indices and the 14 bands between rings 14 * 16 * 6 = 1344, together 1440.
// The band quads therefore start at index 96.
TEST(CreateSphereGeometry, PowerUpSphereHasUnitNormalsAndPolesOnY) {
    const GeometryData sphere = createSphereGeometry(16, 16, 2.0f);
    ASSERT_EQ(sphere.positions.size(), 242u);
    ASSERT_EQ(sphere.indices.size(), 1440u);
    expectConsistentArrays(sphere);

    expectVertex(sphere, 0, {{0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f}});
    expectVertex(sphere, 1, {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f}});
    // Ring 8 of 16 is the equator; its column 4 is a quarter turn round, on +Z.
    expectVertex(sphere, 2 + 7 * 16, {{2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.5f}});
    expectVertex(sphere, 2 + 7 * 16 + 4, {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, {0.25f, 0.5f}});
    for (const glm::vec3& normal : sphere.normals) {
        EXPECT_NEAR(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z), 1.0f, kTolerance);
    }

    // The fans come first: north pole, then south pole, for column 0.
    EXPECT_THAT(std::vector<uint32_t>(sphere.indices.begin(), sphere.indices.begin() + 6),
                ElementsAre(0, 3, 2, 226, 227, 1));
    // The first band quad joins ring 2 column 0 to ring 1.
    EXPECT_THAT(std::vector<uint32_t>(sphere.indices.begin() + 96, sphere.indices.begin() + 102),
                ElementsAre(18, 3, 19, 3, 18, 2));
}

// A single ring leaves no band between rings, so the 48 indices are the two fans alone: 2 * 8 * 3.
TEST(CreateSphereGeometry, TwoLatitudeSegmentsShareOneEquatorRing) {
    const GeometryData sphere = createSphereGeometry(8, 2, 1.0f);
    ASSERT_EQ(sphere.positions.size(), 10u);
    EXPECT_EQ(sphere.indices.size(), 48u);
    expectConsistentArrays(sphere);
    for (std::size_t i = 2; i < sphere.positions.size(); ++i) {
        EXPECT_NEAR(sphere.positions[i].y, 0.0f, kTolerance);
    }
    // The last column, vertex 9, joins the first ring vertex, 2, to close both fans.
    EXPECT_THAT(std::vector<uint32_t>(sphere.indices.end() - 6, sphere.indices.end()),
                ElementsAre(0, 2, 9, 9, 2, 1));
}

// With no ring the fans would index vertices that do not exist, so there are no triangles at all.
TEST(CreateSphereGeometry, FewerThanTwoLatitudeSegmentsGiveOnlyThePoles) {
    for (const uint32_t latitudeSegments : {0u, 1u}) {
        const GeometryData sphere = createSphereGeometry(16, latitudeSegments, 2.0f);
        EXPECT_EQ(sphere.positions.size(), 2u);
        EXPECT_TRUE(sphere.indices.empty());
        expectConsistentArrays(sphere);
    }
}

TEST(ScreenQuads, CoverTheirFixedRectanglesWithOppositeTextureOrientation) {
    // A function pointer per case lets both builders run through the same checks. In the HUD band
    // v is 1 along the lower edge, in the banner quad it is 0 there.
    const struct {
        const char* name;
        GeometryData (*create)();
        ExpectedVertex vertices[4];
    } cases[] = {
        {"HUD band",
         createHudBandGeometry,
         {{{-1.0f, -1.0f, 0.01f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f}},
          {{1.0f, -1.0f, 0.01f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f}},
          {{1.0f, -0.7f, 0.01f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f}},
          {{-1.0f, -0.7f, 0.01f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}}}},
        {"banner quad",
         createBannerQuadGeometry,
         {{{-0.5f, -0.2f, 0.01f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}},
          {{0.5f, -0.2f, 0.01f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f}},
          {{0.5f, 0.2f, 0.01f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f}},
          {{-0.5f, 0.2f, 0.01f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GeometryData quad = c.create();
        ASSERT_EQ(quad.positions.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            expectVertex(quad, i, c.vertices[i]);
        }
        EXPECT_THAT(quad.indices, ElementsAre(0, 1, 2, 2, 3, 0));
        expectConsistentArrays(quad);

        // A second call must return the same values, compared exactly and without tolerance.
        const GeometryData again = c.create();
        EXPECT_EQ(again.positions, quad.positions);
        EXPECT_EQ(again.textureCoordinates, quad.textureCoordinates);
    }
}
}  // namespace
