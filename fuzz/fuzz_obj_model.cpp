// Feeds arbitrary bytes, written to a file, to the OBJ loader and checks the mesh it returns: every
// face corner is its own vertex, so all streams are equally long and the indices count 0, 1, 2, ...
// A rejected file must fail with std::runtime_error, never with a read outside the library's arrays.
#include "geometry/obj_model.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {
// One file per fuzzing process, reused for every input.
const std::string& inputPath() {
    static const std::string path = fuzzInputPath("fuzz_obj_model", ".obj");
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeFuzzInput(inputPath(), data, size)) {
        return 0;
    }
    GeometryData mesh;
    try {
        mesh = loadObjGeometry(inputPath(), false);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const std::size_t corners = mesh.positions.size();
    if (mesh.indices.size() != corners || mesh.normals.size() != corners ||
        mesh.textureCoordinates.size() != corners || mesh.colors.size() != corners) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < corners; ++i) {
        if (mesh.indices[i] != i) {
            __builtin_trap();
        }
    }
    return 0;
}
