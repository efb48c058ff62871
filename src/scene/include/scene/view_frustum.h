#pragma once
// The six planes of what one frame's camera can see, and the test that lets a draw be skipped.
#include "geometry/bounding_sphere.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>

// Planes (normal, offset) with unit normals pointing inwards: a point p is inside when
// dot(normal, p) + offset >= 0 for all six (the two bounds in x, the two in y, near, far).
struct ViewFrustum {
    std::array<glm::vec4, 6> planes{};
};

// The frustum of a projection x view matrix whose clip volume is -w..w in x and y and 0..w in depth.
ViewFrustum viewFrustumOf(const glm::mat4& viewProjection);

// Whether the world-space sphere lies wholly beyond one of the planes, so nothing of it can be drawn.
bool isOutsideFrustum(const ViewFrustum& frustum, const BoundingSphere& sphere);
