#include "geometry/tree.h"

#include "geometry/primitives.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {
constexpr int kIterations = 5;
constexpr float kTurnAngle = 0.7853982f;
constexpr uint32_t kCylinderSegments = 12;
constexpr glm::vec3 kBranchColor{0.55f, 0.27f, 0.07f};
constexpr float kShrinkFactor = 0.7f;
constexpr uint32_t kLeafSegments = 10;
constexpr float kLeafRadiusFactor = 15.0f;
constexpr glm::vec3 kLeafColor = kTreeLeafColor;
// The branches drawn coarser use every third vertex of each ring: four sides. Six sides (every second) would
// give a level hardly smaller than the four-sided one, as the leaves are the same in both.
constexpr std::array<uint32_t, 1> kCoarseRingSteps{3};
constexpr float kAxisThreshold = 0.0001f;
constexpr float kPi = 3.1415927f;
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A segment carries a leaf when no further segment follows it on its own branch: scanning on from it,
// the branch's closing ']' or the end of the string comes before a 'B' at the same bracket depth.
bool segmentHasLeaf(const std::string& commands, std::size_t segmentIndex) {
    int depth = 0;
    for (std::size_t k = segmentIndex + 1; k < commands.size(); ++k) {
        const char command = commands[k];
        if (command == '[') {
            ++depth;
        } else if (command == ']') {
            if (depth == 0) {
                return true;
            }
            --depth;
        } else if (command == 'B' && depth == 0) {
            return false;
        }
    }
    return true;
}

// Many segments and leaves share a size, so each size is generated once and reused.
template <typename Generate>
const GeometryData& cachedMesh(std::map<std::pair<float, float>, GeometryData>& cache, float a, float b,
                               Generate generate) {
    auto found = cache.find({a, b});
    if (found == cache.end()) {
        found = cache.emplace(std::pair{a, b}, generate()).first;
    }
    return found->second;
}

// Appends the part's texture coordinates, colours and offset indices and makes room for its positions and
// normals, which the caller transforms; returns the index of the part's first vertex in the tree.
uint32_t growVertices(GeometryData& tree, const GeometryData& part, glm::vec3 color) {
    const std::size_t base = tree.positions.size();
    const std::size_t count = part.positions.size();
    tree.positions.resize(base + count);
    tree.normals.resize(base + count);
    tree.textureCoordinates.insert(tree.textureCoordinates.end(), part.textureCoordinates.begin(),
                                   part.textureCoordinates.end());
    tree.colors.insert(tree.colors.end(), count, color);
    const std::size_t firstIndex = tree.indices.size();
    tree.indices.resize(firstIndex + part.indices.size());
    uint32_t* indices = tree.indices.data() + firstIndex;
    for (const uint32_t index : part.indices) {
        *indices++ = index + static_cast<uint32_t>(base);
    }
    return static_cast<uint32_t>(base);
}

// Cylinders are built along +Y, so a segment turns +Y onto its direction; straight down has no usable axis
// from the cross product and turns by pi about Z, the axis of every turn.
glm::mat4 segmentRotation(glm::vec3 direction) {
    const glm::vec3 axis(direction.z, 0.0f, -direction.x);
    if (glm::length(axis) > kAxisThreshold) {
        const float angle = std::acos(glm::dot(glm::normalize(direction), kUp));
        return glm::rotate(glm::mat4(1.0f), angle, glm::normalize(axis));
    }
    if (direction.y < 0.0f) {
        return glm::rotate(glm::mat4(1.0f), kPi, glm::vec3(0.0f, 0.0f, 1.0f));
    }
    return glm::mat4(1.0f);
}

// Returns the index of the segment's first vertex in the tree.
uint32_t appendSegment(GeometryData& tree, const GeometryData& cylinder, const TurtleState& turtle) {
    const glm::mat4 rotation = segmentRotation(turtle.direction);
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), turtle.position) * rotation *
                            glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, turtle.segmentLength * 0.5f, 0.0f));
    const glm::mat3 normalMatrix(rotation);

    const uint32_t base = growVertices(tree, cylinder, kBranchColor);
    glm::vec3* positions = tree.positions.data() + base;
    glm::vec3* normals = tree.normals.data() + base;
    for (std::size_t i = 0; i < cylinder.positions.size(); ++i) {
        positions[i] = glm::vec3(model * glm::vec4(cylinder.positions[i], 1.0f));
        normals[i] = normalMatrix * cylinder.normals[i];
    }
    return base;
}

void appendLeaf(GeometryData& tree, const GeometryData& sphere, glm::vec3 center) {
    const uint32_t base = growVertices(tree, sphere, kLeafColor);
    glm::vec3* positions = tree.positions.data() + base;
    glm::vec3* normals = tree.normals.data() + base;
    for (std::size_t i = 0; i < sphere.positions.size(); ++i) {
        positions[i] = sphere.positions[i] + center;
        normals[i] = sphere.normals[i];
    }
}
}  // namespace

std::string rewriteLSystem(const std::string& rule) {
    std::string current = "B";
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        std::string next;
        next.reserve(current.size() * rule.size());
        for (const char symbol : current) {
            if (symbol == 'B') {
                next += rule;
            } else {
                next += symbol;
            }
        }
        current = std::move(next);
    }
    return current;
}

GeometryData createLSystemTreeGeometry(std::string rule) { return createLSystemTree(std::move(rule)).mesh; }

LSystemTree createLSystemTree(std::string rule) {
    const std::string commands = rewriteLSystem(rule);

    // Deciding the leaves first gives the exact sizes to reserve.
    std::vector<bool> leaves(commands.size(), false);
    std::size_t segmentCount = 0;
    std::size_t leafCount = 0;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        if (commands[k] == 'B') {
            ++segmentCount;
            leaves[k] = segmentHasLeaf(commands, k);
            leafCount += leaves[k] ? 1 : 0;
        }
    }
    const std::size_t cylinderVertices = 2 + 4 * kCylinderSegments;
    const std::size_t leafVertices = 2 + (kLeafSegments - 1) * kLeafSegments;
    const std::size_t vertexCount = segmentCount * cylinderVertices + leafCount * leafVertices;
    const std::size_t indexCount = segmentCount * 12 * kCylinderSegments + leafCount * 6 * kLeafSegments *
                                                                               (kLeafSegments - 1);

    LSystemTree result;
    GeometryData& tree = result.mesh;
    std::vector<std::vector<uint32_t>> coarseCylinders;
    for (const uint32_t step : kCoarseRingSteps) {
        coarseCylinders.push_back(createCylinderIndices(kCylinderSegments, step));
        CoarserBranches& branches = result.coarserBranches.emplace_back();
        branches.sides = kCylinderSegments / step;
        branches.indices.reserve(segmentCount * coarseCylinders.back().size());
        // Both polygons lie inside the circle and reach it at every coarse corner, so they part by at most the
        // coarse polygon's depth below the circle, largest on the first, thickest segment.
        branches.error = TurtleState{}.segmentRadius * (1.0f - std::cos(kPi / static_cast<float>(branches.sides)));
    }
    tree.positions.reserve(vertexCount);
    tree.normals.reserve(vertexCount);
    tree.textureCoordinates.reserve(vertexCount);
    tree.colors.reserve(vertexCount);
    tree.indices.reserve(indexCount);

    const glm::mat4 turnLeft = glm::rotate(glm::mat4(1.0f), kTurnAngle, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 turnRight = glm::rotate(glm::mat4(1.0f), -kTurnAngle, glm::vec3(0.0f, 0.0f, 1.0f));
    std::map<std::pair<float, float>, GeometryData> cylinders;
    std::map<std::pair<float, float>, GeometryData> spheres;

    TurtleState turtle;
    std::vector<TurtleState> stack;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        switch (commands[k]) {
            case '+':
                turtle.direction = glm::normalize(glm::vec3(turnLeft * glm::vec4(turtle.direction, 0.0f)));
                break;
            case '-':
                turtle.direction = glm::normalize(glm::vec3(turnRight * glm::vec4(turtle.direction, 0.0f)));
                break;
            case '[':
                stack.push_back(turtle);
                break;
            case ']':
                // An unmatched ']' leaves the turtle where it is.
                if (!stack.empty()) {
                    turtle = stack.back();
                    stack.pop_back();
                }
                break;
            case 'B': {
                const GeometryData& cylinder =
                    cachedMesh(cylinders, turtle.segmentLength, turtle.segmentRadius, [&turtle] {
                        return createCylinderGeometry(kCylinderSegments, turtle.segmentLength, turtle.segmentRadius);
                    });
                const uint32_t base = appendSegment(tree, cylinder, turtle);
                for (std::size_t coarse = 0; coarse < coarseCylinders.size(); ++coarse) {
                    for (const uint32_t index : coarseCylinders[coarse]) {
                        result.coarserBranches[coarse].indices.push_back(index + base);
                    }
                }
                turtle.position += turtle.direction * turtle.segmentLength;
                turtle.segmentLength *= kShrinkFactor;
                turtle.segmentRadius *= kShrinkFactor;
                if (leaves[k]) {
                    const float leafRadius = turtle.segmentRadius * kLeafRadiusFactor;
                    const GeometryData& sphere = cachedMesh(spheres, leafRadius, 0.0f, [leafRadius] {
                        return createSphereGeometry(kLeafSegments, kLeafSegments, leafRadius);
                    });
                    appendLeaf(tree, sphere, turtle.position);
                }
                break;
            }
            default:
                break;
        }
    }
    return result;
}
