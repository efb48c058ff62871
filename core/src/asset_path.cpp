#include "core/asset_path.h"

#include "core/log.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <system_error>

namespace {
constexpr std::size_t kExecutablePathBufferSize = 1337;

// Opening a folder for reading succeeds on Linux, so folders are ruled out before the open is tried.
bool isReadableFile(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

bool isSameFileAsAny(const std::filesystem::path& path, const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::equivalent(path, candidate, error) && !error) {
            return true;
        }
    }
    return false;
}

// Nearest folder first; stops at the folder that holds the project-root marker.
std::vector<std::string> collectCandidates(const std::filesystem::path& startFolder, const std::string& relativePath) {
    std::vector<std::string> candidates;
    std::filesystem::path folder = startFolder;
    while (true) {
        const std::filesystem::path joined = folder / relativePath;
        // An absolute path is found again from every folder; it is still only one file.
        if (isReadableFile(joined) && !isSameFileAsAny(joined, candidates)) {
            candidates.push_back(joined.string());
        }
        if (isReadableFile(folder / "CMakeLists.txt")) {
            break;
        }
        const std::filesystem::path parent = folder.parent_path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return candidates;
}
}  // namespace

std::filesystem::path executableFolder() {
    std::array<char, kExecutablePathBufferSize> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A completely filled buffer may hold a cut-off path, so it counts as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        FATAL(kSourcePathUtils, "Error retrieving executable path on Windows!");
    }
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length))).parent_path();
}

std::string findAssetPath(const std::string& relativePath) {
    return findAssetPath(executableFolder(), relativePath);
}

std::string findAssetPath(const std::filesystem::path& startFolder, const std::string& relativePath) {
    const std::vector<std::string> candidates = collectCandidates(startFolder, relativePath);
    if (candidates.empty()) {
        return "";
    }
    if (candidates.size() == 1) {
        return candidates.front();
    }
    LOG_WARNING(kSourcePathUtils, "Ambiguous asset file path: '" + relativePath + "'");
    LOG_WARNING(kSourcePathUtils,
                "Found this path at multiple locations. Don't know which one shall be used. Candidates are:");
    for (const std::string& candidate : candidates) {
        LOG_INFO(kSourcePathUtils, "  - " + candidate);
    }
    FATAL(kSourcePathUtils, "Remove all duplicates to fix this!");
}

std::vector<std::string> findTextureFiles(const std::vector<std::string>& relativePaths) {
    return findTextureFiles(executableFolder(), relativePaths);
}

std::vector<std::string> findTextureFiles(const std::filesystem::path& startFolder,
                                          const std::vector<std::string>& relativePaths) {
    std::vector<std::string> fullPaths;
    fullPaths.reserve(relativePaths.size());
    for (const std::string& relativePath : relativePaths) {
        std::string fullPath = findAssetPath(startFolder, relativePath);
        if (fullPath.empty()) {
            FATAL(kSourcePathUtils, "Could not find texture file: " + relativePath);
        }
        fullPaths.push_back(std::move(fullPath));
    }
    return fullPaths;
}
