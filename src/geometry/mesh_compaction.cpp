/*
 * Shrinks a triangle mesh in two stages: first it picks the triangles worth keeping, then it
 * renumbers the vertices they use. The input is checked before anything is indexed. Filtering the
 * mesh's own triangles and then the other lists marks vertices in one shared set, so that set must
 * be complete before numbering starts. Vertices are then walked in their old order, a hash map
 * keyed by their raw bits finds duplicates, and a table from old to new index rewrites the kept
 * triangles. The input mesh is only read, while the other lists are rewritten in place at the very
 * end.
 */
#include "geometry/mesh_compaction.h"

#include "word_array_hash.h"

#include "core/log.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <unordered_map>

namespace {
// Every attribute of one vertex as raw bits: position, colour, normal, texture coordinate. Absent arrays
// leave zeros, the same for every vertex of the mesh.
using VertexBits = std::array<std::uint32_t, 11>;

// Advances at past the value, so successive calls pack their components one after another. Three
// vec3 attributes and one vec2 fill the array exactly: 3 + 3 + 3 + 2 = 11.
template <typename Vector>
void putBits(VertexBits& bits, std::size_t& at, const Vector& value) {
    for (int component = 0; component < Vector::length(); ++component) {
        bits[at++] = std::bit_cast<std::uint32_t>(value[component]);
    }
}

template <typename Element>
bool isEmptyOrPerVertex(const std::vector<Element>& elements, std::size_t vertexCount) {
    return elements.empty() || elements.size() == vertexCount;
}

// Must run before the filtering, which indexes positions without bounds checks and reads indices
// three at a time.
void checkShape(const GeometryData& mesh) {
    const std::size_t vertexCount = mesh.positions.size();
    if (!isEmptyOrPerVertex(mesh.colors, vertexCount) || !isEmptyOrPerVertex(mesh.normals, vertexCount) ||
        !isEmptyOrPerVertex(mesh.textureCoordinates, vertexCount)) {
        FATAL(kSourceGeometry, "compactGeometry(...) needs every vertex array empty or as long as positions");
    }
    if (mesh.indices.size() % 3 != 0) {
        FATAL(kSourceGeometry, "compactGeometry(...) needs three indices per triangle");
    }
    if (std::any_of(mesh.indices.begin(), mesh.indices.end(), [vertexCount](std::uint32_t index) {
            return index >= vertexCount;
        })) {
        FATAL(kSourceGeometry, "compactGeometry(...) was given an index beyond the last vertex");
    }
}

// Whether the triangle's longest edge is shorter than smallestEdge. The largest coordinate difference
// settles nearly every triangle without squaring: the leaf tips' coordinates are so small that their
// squares fall into the slow denormal range.
bool isShorterThan(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                   std::size_t firstIndex, float smallestEdge) {
    const glm::vec3& a = positions[indices[firstIndex]];
    const glm::vec3& b = positions[indices[firstIndex + 1]];
    const glm::vec3& c = positions[indices[firstIndex + 2]];
    const glm::vec3 ab = b - a;
    const glm::vec3 bc = c - b;
    const glm::vec3 ca = a - c;
    const glm::vec3 spread = glm::max(glm::abs(ab), glm::max(glm::abs(bc), glm::abs(ca)));
    const float largestDifference = std::max({spread.x, spread.y, spread.z});
    // An edge is at least as long as its largest coordinate difference, so reaching the bound on
    // one axis already proves the triangle large enough. With a smallestEdge of 0 this keeps even
    // triangles whose corners coincide.
    if (largestDifference >= smallestEdge) {
        return false;
    }
    // An edge no longer than sqrt(3) / 2 of the bound along its axes is shorter than the bound.
    if (largestDifference < smallestEdge * 0.5f) {
        return true;
    }
    // Only differences between half the bound and the bound get here, where the axes have to be
    // combined. With a bound of 3e-5, an edge of (2e-5, 2e-5, 2e-5) is about 3.46e-5 long and
    // keeps its triangle, though no single axis reaches the bound.
    const float longestSquared = std::max({glm::dot(ab, ab), glm::dot(bc, bc), glm::dot(ca, ca)});
    return longestSquared < smallestEdge * smallestEdge;
}

// An absent attribute takes no slot, so the later ones move forward. Keys are therefore comparable
// only between vertices of the same mesh.
VertexBits bitsOf(const GeometryData& mesh, std::size_t vertex) {
    VertexBits bits{};
    std::size_t at = 0;
    putBits(bits, at, mesh.positions[vertex]);
    if (!mesh.colors.empty()) {
        putBits(bits, at, mesh.colors[vertex]);
    }
    if (!mesh.normals.empty()) {
        putBits(bits, at, mesh.normals[vertex]);
    }
    if (!mesh.textureCoordinates.empty()) {
        putBits(bits, at, mesh.textureCoordinates[vertex]);
    }
    return bits;
}

// Skips the arrays the source lacks, so the target's arrays stay either empty or as long as its
// positions.
void appendVertex(GeometryData& target, const GeometryData& source, std::size_t vertex) {
    target.positions.push_back(source.positions[vertex]);
    if (!source.colors.empty()) {
        target.colors.push_back(source.colors[vertex]);
    }
    if (!source.normals.empty()) {
        target.normals.push_back(source.normals[vertex]);
    }
    if (!source.textureCoordinates.empty()) {
        target.textureCoordinates.push_back(source.textureCoordinates[vertex]);
    }
}
}  // namespace

GeometryData compactGeometry(const GeometryData& mesh, float smallestEdge) {
    return compactGeometry(mesh, smallestEdge, {});
}

GeometryData compactGeometry(const GeometryData& mesh, float smallestEdge,
                             std::span<std::vector<std::uint32_t>* const> otherTriangleLists) {
    checkShape(mesh);
    // All the lists are checked before any of them is changed, so a rejected one leaves every list
    // as the caller passed it.
    for (const std::vector<std::uint32_t>* otherTriangles : otherTriangleLists) {
        if (otherTriangles->size() % 3 != 0 ||
            std::any_of(otherTriangles->begin(), otherTriangles->end(),
                        [&mesh](std::uint32_t index) { return index >= mesh.positions.size(); })) {
            FATAL(kSourceGeometry,
                  "compactGeometry(...) was given other triangles with a partial triangle or an index beyond the last vertex");
        }
    }
    // Shared by all the lists: a vertex that only a coarser drawing needs must survive too.
    std::vector<bool> used(mesh.positions.size(), false);
    // Returns the large enough triangles, still with their old indices, and marks their corners as
    // used. The new indices cannot be given yet, because a later list may mark further vertices.
    const auto keepTriangles = [&mesh, &used, smallestEdge](const std::vector<std::uint32_t>& indices) {
        std::vector<std::uint32_t> kept;
        for (std::size_t first = 0; first < indices.size(); first += 3) {
            if (isShorterThan(mesh.positions, indices, first, smallestEdge)) {
                continue;
            }
            for (std::size_t corner = first; corner < first + 3; ++corner) {
                kept.push_back(indices[corner]);
                used[indices[corner]] = true;
            }
        }
        return kept;
    };
    const std::vector<std::uint32_t> keptIndices = keepTriangles(mesh.indices);
    std::vector<std::vector<std::uint32_t>> keptOthers;
    for (const std::vector<std::uint32_t>* otherTriangles : otherTriangleLists) {
        keptOthers.push_back(keepTriangles(*otherTriangles));
    }

    // Bits rather than values decide equality, so the shaders see exactly the numbers they saw before
    // (0 and -0 stay apart).
    GeometryData compacted;
    // The 0 given to unused vertices is never read, since kept triangles name only used ones.
    std::vector<std::uint32_t> newIndexOf(mesh.positions.size(), 0);
    std::unordered_map<VertexBits, std::uint32_t, WordArrayHash<std::tuple_size_v<VertexBits>>> firstWithBits;
    // The number of used vertices is the most entries the map can get, so it does not have to
    // rehash while it fills.
    firstWithBits.reserve(static_cast<std::size_t>(std::count(used.begin(), used.end(), true)));
    for (std::size_t vertex = 0; vertex < mesh.positions.size(); ++vertex) {
        if (!used[vertex]) {
            continue;
        }
        const auto next = static_cast<std::uint32_t>(compacted.positions.size());
        // Offers the index this vertex would get if it were new; if the same bits are already
        // present, the entry keeps the earlier index. For example, when vertices 0, 2 and 3 are
        // used and 2 equals 0, they become 0, 0 and 1, and two vertices are stored.
        const auto [entry, isNew] = firstWithBits.try_emplace(bitsOf(mesh, vertex), next);
        if (isNew) {
            appendVertex(compacted, mesh, vertex);
        }
        newIndexOf[vertex] = entry->second;
    }
    compacted.indices.reserve(keptIndices.size());
    for (std::uint32_t index : keptIndices) {
        compacted.indices.push_back(newIndexOf[index]);
    }
    // keptOthers was filled in the order of otherTriangleLists, so the same position belongs to
    // the same list in both.
    for (std::size_t list = 0; list < otherTriangleLists.size(); ++list) {
        std::vector<std::uint32_t>& otherTriangles = *otherTriangleLists[list];
        otherTriangles.clear();
        for (std::uint32_t index : keptOthers[list]) {
            otherTriangles.push_back(newIndexOf[index]);
        }
    }
    return compacted;
}
