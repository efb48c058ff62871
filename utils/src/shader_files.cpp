/*
 * Resolves shader paths through the asset search and treats a missing file as fatal.
 */
#include "mxt.h"

#include "core/asset_path.h"
#include "core/log.h"

std::string mxtFindShaderFile(const std::string& relativePath) {
    std::string path = findAssetPath(relativePath);
    if (path.empty()) {
        FATAL(kSourcePathUtils, "Could not find shader file: " + relativePath);
    }
    return path;
}

// Returns a single inner list holding the vertex path, then the fragment path; callers must pass
// them in that order.
std::vector<std::vector<std::string>> mxtFindShaderFiles(const std::array<std::string, 2>& vertexAndFragment) {
    std::vector<std::string> paths;
    paths.push_back(mxtFindShaderFile(vertexAndFragment[0]));
    paths.push_back(mxtFindShaderFile(vertexAndFragment[1]));
    return {paths};
}
