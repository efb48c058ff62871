#pragma once
// Reading the committed asset files from the source tree.
#include "support/text_files.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string assetPath(const std::string& relativePath) { return std::string(FENNICK_SOURCE_DIR) + "/" + relativePath; }

inline std::vector<uint8_t> readAssetBytes(const std::string& relativePath) {
    const std::string bytes = readFile(assetPath(relativePath));
    return {bytes.begin(), bytes.end()};
}
