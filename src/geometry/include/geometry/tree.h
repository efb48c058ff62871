#pragma once
// A bracketed L-system tree. The axiom "B" is rewritten five times with 'B' -> rule; the turtle then reads
// 'B' (draw a segment and advance), '+' / '-' (turn by +/- pi/4 about +Z, so '+' turns towards -X),
// '[' / ']' (push / pop the turtle) and ignores every other character.
#include "geometry/geometry_data.h"

#include <glm/vec3.hpp>

#include <string>

struct TurtleState {
    glm::vec3 position{0.0f, 0.0f, 0.0f};
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float segmentLength = 2.0f;
    float segmentRadius = 0.1f;
};

// The string after five rewrites of "B" with 'B' -> rule.
std::string rewriteLSystem(const std::string& rule);

#include <cstdint>
#include <vector>

// The colour of the tree's leaves; every other vertex has the branches' colour.
inline constexpr glm::vec3 kTreeLeafColor{0.0f, 0.6f, 0.0f};

// The tree as one coloured mesh: a brown 12-sided cylinder per 'B', shrinking by 0.7 after each, and a
// green sphere at the end of every segment that no further segment follows on its own branch.
GeometryData createLSystemTreeGeometry(std::string rule);

// The tree's branches drawn with fewer sides than twelve (every step-th vertex of each ring), over the tree
// mesh's own vertices; they stray from the twelve-sided branches by at most error.
struct CoarserBranches {
    std::uint32_t sides = 0;
    std::vector<std::uint32_t> indices;
    float error = 0.0f;
};

// The tree's mesh, and its branches with four sides.
struct LSystemTree {
    GeometryData mesh;
    std::vector<CoarserBranches> coarserBranches;
};
LSystemTree createLSystemTree(std::string rule);
