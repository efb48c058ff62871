#include "scene/detail_level_choice.h"

#include <glm/geometric.hpp>

#include <cmath>

std::size_t chooseDetailLevel(std::span<const DetailLevel> levels, float modelScale, float distance,
                              const glm::mat4& projection, std::uint32_t pictureHeight) {
    if (levels.empty() || !(distance > 0.0f)) {
        return 0;
    }
    // A length e at distance d spans e * |P[1][1]| / d of the clip volume's height of 2, i.e. of pictureHeight
    // pixels; the y scale is taken as a magnitude since a Vulkan projection may flip it.
    const float pixelsPerUnit = std::abs(projection[1][1]) * static_cast<float>(pictureHeight) / (2.0f * distance);
    std::size_t chosen = 0;
    for (std::size_t level = 1; level < levels.size(); ++level) {
        if (levels[level].error * modelScale * pixelsPerUnit >= kLargestProjectedErrorPixels) {
            break;
        }
        chosen = level;
    }
    return chosen;
}

float nearestViewDistance(const glm::mat4& viewProjection, const BoundingSphere& sphere) {
    // A perspective matrix's w row is the distance along the view direction; its length scales a radius alike.
    const glm::vec4 wRow(viewProjection[0][3], viewProjection[1][3], viewProjection[2][3], viewProjection[3][3]);
    const float centreDistance = glm::dot(wRow, glm::vec4(sphere.centre, 1.0f));
    return centreDistance - sphere.radius * glm::length(glm::vec3(wRow));
}
