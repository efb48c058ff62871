/*
 * Ranks tackler indices rather than positions, so the caller can use a result in any array that
 * shares the tacklers' order.
 */
#include "audio/nearest_tacklers.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <numeric>

std::vector<std::size_t> chooseNearestTacklers(const std::vector<glm::vec3>& tacklerPositions, glm::vec3 listener,
                                               std::size_t count) {
    std::vector<std::size_t> order(tacklerPositions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto distanceOf = [&](std::size_t i) { return glm::distance(tacklerPositions[i], listener); };
    // Keeps the middle iterator of the sort within the range when there are fewer tacklers than
    // count.
    const std::size_t kept = std::min(count, order.size());
    // Only the first kept places are put in order. Distances 5, 2, 5, 1 with count 3 give indices
    // 3, 1, 0.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                      [&](std::size_t a, std::size_t b) {
                          const float da = distanceOf(a);
                          const float db = distanceOf(b);
                          return da < db || (da == db && a < b);
                      });
    order.resize(kept);
    return order;
}
