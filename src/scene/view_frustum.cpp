/*
 * Turns a view-projection matrix into six planes and tests spheres against one plane at a time, so
 * a sphere near a corner may be kept though it is out of sight.
 */
#include "scene/view_frustum.h"

#include <glm/geometric.hpp>

namespace {
// Rounding in the plane equations stays far below this; a sphere must clear a plane by more to be skipped.
constexpr float kMarginUnits = 0.01f;

glm::vec4 rowOf(const glm::mat4& matrix, int row) {
    // glm indexes columns first, so a row takes one element from each column.
    return {matrix[0][row], matrix[1][row], matrix[2][row], matrix[3][row]};
}

glm::vec4 normalisedPlane(glm::vec4 plane) { return plane / glm::length(glm::vec3(plane)); }
}  // namespace

ViewFrustum viewFrustumOf(const glm::mat4& viewProjection) {
    const glm::vec4 x = rowOf(viewProjection, 0);
    const glm::vec4 y = rowOf(viewProjection, 1);
    const glm::vec4 z = rowOf(viewProjection, 2);
    const glm::vec4 w = rowOf(viewProjection, 3);
    ViewFrustum frustum;
    // Clip coordinates are dot(row, p), so -w <= x becomes dot(w + x, p) >= 0; depth starts at 0,
    // so the near plane is z alone.
    frustum.planes = {normalisedPlane(w + x), normalisedPlane(w - x), normalisedPlane(w + y),
                      normalisedPlane(w - y), normalisedPlane(z),     normalisedPlane(w - z)};
    return frustum;
}

bool isOutsideFrustum(const ViewFrustum& frustum, const BoundingSphere& sphere) {
    for (const glm::vec4& plane : frustum.planes) {
        // With radius 2, the centre must lie more than 2.01 units behind a plane.
        if (glm::dot(glm::vec3(plane), sphere.centre) + plane.w < -(sphere.radius + kMarginUnits)) {
            return true;
        }
    }
    return false;
}
