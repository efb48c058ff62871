/*
 * Reads an OBJ file into memory, lets tinyobjloader parse the text, and copies each corner of the
 * triangulated faces into a vertex of its own. Positions, normals and texture coordinates have
 * separate indices in an OBJ file, while the mesh has a single index per vertex, so the flattening
 * resolves all three for each corner. Each index is checked before it is used to read the parser's
 * arrays. Failures leave as std::runtime_error, with running out of memory during parsing or
 * flattening translated into one as well.
 */
#include "geometry/obj_model.h"

#include "core/file_reading.h"

#include <tiny_obj_loader.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {
// The library accepts any index a face names and only warns about it, so each one is checked here;
// a missing optional element arrives as -1.
void checkIndex(int index, std::size_t available, bool optional, std::string_view element,
                const std::string& path) {
    // A position is not optional, so for it -1 goes on to the next test and is rejected.
    if (optional && index == -1) {
        return;
    }
    // Has to come before the cast below, which would turn a negative index into a huge one and
    // report the wrong cause.
    if (index < 0) {
        throw std::runtime_error("OBJ file " + path + " has a face with a relative " + std::string(element) +
                                 " index that reaches before the first of its " + std::to_string(available));
    }
    // The parser counts from 0 and the file from 1, hence the + 1 in the message: with 8
    // positions, index 8 is reported as position 9.
    if (static_cast<std::size_t>(index) >= available) {
        throw std::runtime_error("OBJ file " + path + " has a face that refers to " + std::string(element) + " " +
                                 std::to_string(index + 1) + ", but the file has " + std::to_string(available));
    }
}

GeometryData flattenedObjGeometry(const std::string& path, const std::string& text, bool zeroColors) {
    GeometryData geometry;

    tinyobj::attrib_t attributes;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
    std::istringstream stream(text);
    // No material reader: the game uses no materials, and a material library could name any file at all.
    if (!tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, &stream, nullptr, true, true)) {
        // Warnings are reported only together with a failure; after a successful parse they are
        // dropped.
        throw std::runtime_error(warning + error);
    }

    // The parser's arrays are flat floats, so 24 of them in vertices are 8 positions; texture
    // coordinates take two floats each.
    const std::size_t positionCount = attributes.vertices.size() / 3;
    const std::size_t normalCount = attributes.normals.size() / 3;
    const std::size_t textureCoordinateCount = attributes.texcoords.size() / 2;
    const std::size_t colorCount = attributes.colors.size() / 3;
    for (const tinyobj::shape_t& shape : shapes) {
        // Triangulation is on, so three corners in a row form a triangle, and the corners of all
        // shapes simply follow one another.
        for (const tinyobj::index_t& corner : shape.mesh.indices) {
            checkIndex(corner.vertex_index, positionCount, false, "position", path);
            checkIndex(corner.normal_index, normalCount, true, "normal", path);
            checkIndex(corner.texcoord_index, textureCoordinateCount, true, "texture coordinate", path);

            const auto vertex = static_cast<std::size_t>(corner.vertex_index);
            geometry.positions.push_back({attributes.vertices[3 * vertex], attributes.vertices[3 * vertex + 1],
                                          attributes.vertices[3 * vertex + 2]});

            // A corner without a texture coordinate keeps (0, 0); only values from the file are
            // flipped.
            glm::vec2 textureCoordinate(0.0f, 0.0f);
            if (corner.texcoord_index >= 0) {
                const auto t = static_cast<std::size_t>(corner.texcoord_index);
                textureCoordinate = {attributes.texcoords[2 * t], 1.0f - attributes.texcoords[2 * t + 1]};
            }
            geometry.textureCoordinates.push_back(textureCoordinate);

            glm::vec3 normal(0.0f, 0.0f, 0.0f);
            if (corner.normal_index >= 0) {
                const auto n = static_cast<std::size_t>(corner.normal_index);
                normal = {attributes.normals[3 * n], attributes.normals[3 * n + 1], attributes.normals[3 * n + 2]};
            }
            geometry.normals.push_back(normal);

            glm::vec3 color(0.0f, 0.0f, 0.0f);
            if (!zeroColors) {
                // White is the fallback for a position that has no entry in the colour array.
                color = {1.0f, 1.0f, 1.0f};
                if (vertex < colorCount) {
                    color = {attributes.colors[3 * vertex], attributes.colors[3 * vertex + 1],
                             attributes.colors[3 * vertex + 2]};
                }
            }
            geometry.colors.push_back(color);

            // Names the vertex just added, so it must come after the position has been appended.
            geometry.indices.push_back(static_cast<uint32_t>(geometry.positions.size() - 1));
        }
    }
    return geometry;
}
}  // namespace

GeometryData loadObjGeometry(std::string path, bool zeroColors) {
    const FileContents contents = readFileContents(path, kAssetFileRules);
    // Tested before the general failure so that a file that cannot be opened gets its own message.
    if (contents.notOpened) {
        throw std::runtime_error("Cannot open file [" + path + "]\n");
    }
    if (!contents.ok()) {
        throw std::runtime_error("Cannot load the OBJ file [" + path + "]: " + contents.failure);
    }
    try {
        return flattenedObjGeometry(path, contents.bytes, zeroColors);
    } catch (const std::bad_alloc&) {
        // Only memory exhaustion is reworded; the parse and index errors pass through unchanged.
        // The partly built mesh and the parser's arrays are already released when this handler
        // runs.
        throw std::runtime_error("Cannot load the OBJ file [" + path + "]: there is not enough memory for its model");
    }
}
