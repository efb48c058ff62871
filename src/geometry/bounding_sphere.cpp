/*
 * Builds a sphere around a mesh and adapts it, either to a model matrix or to every turn about the
 * y axis, without going back to the vertices.
 */
#include "geometry/bounding_sphere.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>

BoundingSphere boundingSphereOf(const GeometryData& mesh) {
    BoundingSphere sphere;
    if (mesh.positions.empty()) {
        return sphere;
    }
    glm::vec3 lowest = mesh.positions.front();
    glm::vec3 highest = lowest;
    for (const glm::vec3& position : mesh.positions) {
        lowest = glm::min(lowest, position);
        highest = glm::max(highest, position);
    }
    // The centre must be final before radii are measured, hence the second pass over the
    // positions.
    sphere.centre = (lowest + highest) * 0.5f;
    for (const glm::vec3& position : mesh.positions) {
        sphere.radius = std::max(sphere.radius, glm::distance(sphere.centre, position));
    }
    return sphere;
}

BoundingSphere transformSphere(const BoundingSphere& sphere, const glm::mat4& model) {
    // The columns' lengths are the scales along the model axes: with 1, 2 and 3, a radius of 2
    // becomes 6.
    const float largestScale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                         glm::length(glm::vec3(model[2]))});
    return {glm::vec3(model * glm::vec4(sphere.centre, 1.0f)), sphere.radius * largestScale};
}

BoundingSphere sphereForAnyTurnAboutY(const BoundingSphere& sphere) {
    // Turning moves the centre on a circle of this radius: centre (3, 1, 4) with radius 2 gives
    // centre (0, 1, 0) with radius 7.
    const float offAxis = glm::length(glm::vec2(sphere.centre.x, sphere.centre.z));
    return {glm::vec3(0.0f, sphere.centre.y, 0.0f), sphere.radius + offAxis};
}
