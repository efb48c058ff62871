/*
 * Builds cylinders, planes, spheres and screen quads as indexed triangle lists, computing
 * positions, normals and texture coordinates together so that the arrays stay parallel. The index
 * formulas depend on the exact order in which vertices are appended, so the two must be changed
 * together. The cylinder's triangles come from a separate function that can also skip ring
 * positions, which gives coarser triangle lists over the same vertices. Both screen quads go
 * through one helper that supplies the normal and the two triangles.
 */
#include "geometry/primitives.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

struct QuadVertex {
    glm::vec3 position;
    glm::vec2 textureCoordinate;
};

// The corners must be given in order around the outline, because the two triangles share the
// diagonal from corner 0 to corner 2.
GeometryData createScreenQuad(const QuadVertex (&vertices)[4]) {
    GeometryData quad;
    for (const QuadVertex& vertex : vertices) {
        quad.positions.push_back(vertex.position);
        quad.normals.push_back({0.0f, 0.0f, 1.0f});
        quad.textureCoordinates.push_back(vertex.textureCoordinate);
    }
    quad.indices = {0, 1, 2, 2, 3, 0};
    return quad;
}
}  // namespace

// Vertex 0 is the bottom centre and 1 the top centre; then each segment adds four in a fixed
// order: bottom cap, bottom side, top cap, top side. Cap and side share positions but need
// different normals, hence the doubled vertices. radius must not be 0, as the cap coordinates
// divide by it. With zero segments only the two centres remain, without indices.
GeometryData createCylinderGeometry(uint32_t segments, float height, float radius) {
    GeometryData cylinder;
    const std::size_t vertexCount = 2 + 4 * static_cast<std::size_t>(segments);
    cylinder.positions.reserve(vertexCount);
    cylinder.normals.reserve(vertexCount);
    cylinder.textureCoordinates.reserve(vertexCount);
    cylinder.indices.reserve(12 * static_cast<std::size_t>(segments));

    const float halfHeight = height / 2.0f;
    cylinder.positions.push_back({0.0f, -halfHeight, 0.0f});
    cylinder.normals.push_back({0.0f, -1.0f, 0.0f});
    cylinder.textureCoordinates.push_back({0.5f, 0.5f});
    cylinder.positions.push_back({0.0f, halfHeight, 0.0f});
    cylinder.normals.push_back({0.0f, 1.0f, 0.0f});
    cylinder.textureCoordinates.push_back({0.5f, 0.5f});

    const float step = kTwoPi / static_cast<float>(segments);
    for (uint32_t i = 0; i < segments; ++i) {
        const float theta = static_cast<float>(i) * step;
        const float x = std::cos(theta) * radius;
        const float z = std::sin(theta) * radius;
        // Dividing by radius leaves the cosine, so -1..1 maps to 0..1 and the cap shows a circle
        // centred on (0.5, 0.5) whatever the radius.
        const float capU = x / radius * 0.5f + 0.5f;
        const float capV = z / radius * 0.5f + 0.5f;
        const glm::vec3 sideNormal = glm::normalize(glm::vec3(x, 0.0f, z));
        const float sideU = theta / kTwoPi;

        cylinder.positions.push_back({x, -halfHeight, z});
        cylinder.normals.push_back({0.0f, -1.0f, 0.0f});
        cylinder.textureCoordinates.push_back({capU, 1.0f - capV});
        cylinder.positions.push_back({x, -halfHeight, z});
        cylinder.normals.push_back(sideNormal);
        cylinder.textureCoordinates.push_back({sideU, 0.0f});
        cylinder.positions.push_back({x, halfHeight, z});
        cylinder.normals.push_back({0.0f, 1.0f, 0.0f});
        cylinder.textureCoordinates.push_back({capU, capV});
        cylinder.positions.push_back({x, halfHeight, z});
        cylinder.normals.push_back(sideNormal);
        cylinder.textureCoordinates.push_back({sideU, 1.0f});
    }
    cylinder.indices = createCylinderIndices(segments, 1);
    return cylinder;
}

// step must be at least 1, since it is both the divisor and the loop's stride. Only the ratio
// segments / step decides the number of sides: 12 segments with step 3 use positions 0, 3, 6 and 9
// and give 4 sides with 48 indices.
std::vector<uint32_t> createCylinderIndices(uint32_t segments, uint32_t step) {
    std::vector<uint32_t> indices;
    indices.reserve(12 * static_cast<std::size_t>(segments / step));
    for (uint32_t i = 0; i + step <= segments; i += step) {
        // The ring closes on segment 0 instead of repeating its vertices as a seam.
        const uint32_t k = 2 + 4 * i;
        // k and m are the first vertices of this and the next used ring position. With 12 segments
        // and step 3, position 0 has k = 2 and m = 14, while position 9 has k = 38 and wraps to m
        // = 2.
        const uint32_t m = (i + step < segments) ? k + 4 * step : 2;
        // One bottom triangle, one top triangle and two for the side. Offsets 0 and 2 pick the cap
        // vertices, 1 and 3 the side vertices, so each face gets its own normals.
        indices.insert(indices.end(), {0, k, m, 1, m + 2, k + 2, k + 1, m + 1, m + 3, m + 3, k + 1, k + 3});
    }
    return indices;
}

GeometryData createPlaneGeometry(float width, float depth) {
    const float a = width / 2.0f;
    const float b = depth / 2.0f;
    GeometryData plane;
    plane.positions = {{-a, 0.0f, -b}, {a, 0.0f, -b}, {a, 0.0f, b}, {-a, 0.0f, b}};
    plane.normals.assign(4, {0.0f, 1.0f, 0.0f});
    // The image lies a quarter turn round on the plane: u grows along +Z and v falls along +X.
    plane.textureCoordinates = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    plane.indices = {0, 1, 2, 2, 3, 0};
    return plane;
}

GeometryData createSphereGeometry(uint32_t longitudeSegments, uint32_t latitudeSegments, float radius) {
    GeometryData sphere;
    sphere.positions.push_back({0.0f, radius, 0.0f});
    sphere.normals.push_back({0.0f, 1.0f, 0.0f});
    sphere.textureCoordinates.push_back({0.0f, 0.0f});
    sphere.positions.push_back({0.0f, -radius, 0.0f});
    sphere.normals.push_back({0.0f, -1.0f, 0.0f});
    sphere.textureCoordinates.push_back({0.0f, 1.0f});
    // The pole fans need at least one ring; without it they would index vertices that never exist.
    if (latitudeSegments < 2) {
        return sphere;
    }

    const uint32_t L = longitudeSegments;
    const uint32_t M = latitudeSegments;
    // Ten by ten segments give 2 + 9 * 10 = 92 vertices. Their 540 indices are 60 for the two fans
    // and 480 for the eight bands between the nine rings.
    const std::size_t vertexCount = 2 + static_cast<std::size_t>(M - 1) * L;
    sphere.positions.reserve(vertexCount);
    sphere.normals.reserve(vertexCount);
    sphere.textureCoordinates.reserve(vertexCount);
    sphere.indices.reserve(6 * static_cast<std::size_t>(L) * (M - 1));

    // Rings count from 1, as the poles are vertices 0 and 1: ring(1, 0) is 2, and with ten by ten
    // segments ring(9, 9) is 91, the last vertex. The loops below must append the vertices in just
    // this order.
    const auto ring = [L](uint32_t i, uint32_t j) { return 2 + (i - 1) * L + j; };
    // The last column joins back to column 0, so no seam vertices are stored.
    const auto next = [L](uint32_t j) { return j + 1 == L ? 0 : j + 1; };

    // The fans refer to ring vertices that are appended below.
    for (uint32_t j = 0; j < L; ++j) {
        sphere.indices.insert(sphere.indices.end(), {0, ring(1, next(j)), ring(1, j)});
        // With two latitude segments M - 1 is 1, and both fans share the single ring.
        sphere.indices.insert(sphere.indices.end(), {ring(M - 1, j), ring(M - 1, next(j)), 1});
    }
    for (uint32_t i = 1; i < M; ++i) {
        // i runs from 1 to M - 1, so phi never reaches 0 or pi, where the poles already stand.
        const float phi = static_cast<float>(i) * kPi / static_cast<float>(M);
        const float sinPhi = std::sin(phi);
        const float cosPhi = std::cos(phi);
        for (uint32_t j = 0; j < L; ++j) {
            const float theta = static_cast<float>(2 * j) * kPi / static_cast<float>(L);
            const glm::vec3 position(radius * sinPhi * std::cos(theta), radius * cosPhi,
                                     radius * sinPhi * std::sin(theta));
            sphere.positions.push_back(position);
            sphere.normals.push_back(glm::normalize(position));
            sphere.textureCoordinates.push_back({theta / kTwoPi, phi / kPi});
            // Joins this ring to the one before it; ring 1 has only the pole above it, which the
            // fan already covers.
            if (i >= 2) {
                sphere.indices.insert(sphere.indices.end(), {ring(i, j), ring(i - 1, next(j)), ring(i, next(j)),
                                                             ring(i - 1, next(j)), ring(i, j), ring(i - 1, j)});
            }
        }
    }
    return sphere;
}

// From y = -1 to -0.7 is 0.3 of the screen's height of 2, which is the 15 %. Texture v is 1 along
// the top edge here, the reverse of the banner quad.
GeometryData createHudBandGeometry() {
    return createScreenQuad({{{-1.0f, -1.0f, 0.01f}, {0.0f, 1.0f}},
                             {{1.0f, -1.0f, 0.01f}, {1.0f, 1.0f}},
                             {{1.0f, -0.7f, 0.01f}, {1.0f, 0.0f}},
                             {{-1.0f, -0.7f, 0.01f}, {0.0f, 0.0f}}});
}

// Covers half the screen's width and a fifth of its height (0.4 of 2), with texture v = 0 along
// the top edge.
GeometryData createBannerQuadGeometry() {
    return createScreenQuad({{{-0.5f, -0.2f, 0.01f}, {0.0f, 0.0f}},
                             {{0.5f, -0.2f, 0.01f}, {1.0f, 0.0f}},
                             {{0.5f, 0.2f, 0.01f}, {1.0f, 1.0f}},
                             {{-0.5f, 0.2f, 0.01f}, {0.0f, 1.0f}}});
}
