#pragma once
// Spheres that enclose a mesh, in its model space or carried into the world by a model matrix.
#include "geometry/geometry_data.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct BoundingSphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

// The sphere about the centre of the positions' box that reaches the farthest position; a mesh without
// positions gives radius 0 at the origin.
BoundingSphere boundingSphereOf(const GeometryData& mesh);

// The sphere carried by the matrix (rotation, translation and scale, no shear): its centre moved, its
// radius grown by the largest scale along any model axis.
BoundingSphere transformSphere(const BoundingSphere& sphere, const glm::mat4& model);

// A sphere centred on the model's y axis that holds the given one however the mesh turns about that axis.
BoundingSphere sphereForAnyTurnAboutY(const BoundingSphere& sphere);
