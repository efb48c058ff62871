#pragma once
// Which level of a leveled mesh one frame draws for an object: the coarsest whose error stays below what a
// pixel of the picture can show.
#include "geometry/bounding_sphere.h"
#include "geometry/detail_levels.h"

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

// The largest projected error a level may have, in pixels of the picture's height.
inline constexpr float kLargestProjectedErrorPixels = 0.5f;

// The index of the coarsest level whose error (world units, the levels' errors times modelScale) projected at
// the given eye distance by the projection spans less than half a pixel of a picture pictureHeight pixels high.
// Levels are ordered fine to coarse with rising errors; a distance of zero or less (the eye at or inside the
// object) and an empty list choose level 0.
std::size_t chooseDetailLevel(std::span<const DetailLevel> levels, float modelScale, float distance,
                              const glm::mat4& projection, std::uint32_t pictureHeight);

// The nearest distance along the view direction of any point of the world-space sphere from the eye of the
// projection x view matrix, the distance at which that sphere's surface looks largest; negative when the
// sphere reaches behind the eye.
float nearestViewDistance(const glm::mat4& viewProjection, const BoundingSphere& sphere);
