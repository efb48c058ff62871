#pragma once
// Which tacklers the player hears: footsteps cost a source each, and a source far away adds nothing.
#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

// At most this many tacklers carry footsteps at once.
inline constexpr std::size_t kMaxHeardTacklers = 8;

// The indices of the (at most) count positions nearest to listener, nearest first; of equally near ones
// the lower index comes first, so the same field gives the same choice.
std::vector<std::size_t> chooseNearestTacklers(const std::vector<glm::vec3>& tacklerPositions, glm::vec3 listener,
                                               std::size_t count = kMaxHeardTacklers);
