#pragma once
// Reading the committed asset files from the source tree.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string assetPath(const std::string& relativePath) { return std::string(FENNICK_SOURCE_DIR) + "/" + relativePath; }

inline std::vector<uint8_t> readAssetBytes(const std::string& relativePath) {
    std::ifstream file(assetPath(relativePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
