#include "core/asset_path.h"

#include "core/file_reading.h"
#include "core/log.h"

#include <unistd.h>

#include <array>
#include <system_error>

namespace {
constexpr std::size_t kExecutablePathBufferSize = 1337;

// By device and inode: std::filesystem::equivalent refuses to compare devices and pipes, which would make
// /dev/null, found once from every searched folder, look like several copies.
bool isSameFileAsAny(const std::filesystem::path& path, const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        if (isSameFile(path, candidate)) {
            return true;
        }
    }
    return false;
}

struct UpwardSearch {
    std::vector<std::string> candidates;  // nearest folder first
    bool reachedProjectRoot = false;      // the search stopped at a folder holding the marker
};

// Nearest folder first; stops at the folder that holds the project-root marker.
UpwardSearch searchUpwards(const std::filesystem::path& startFolder, const std::string& relativePath) {
    UpwardSearch search;
    std::filesystem::path folder = startFolder;
    while (true) {
        const std::filesystem::path joined = folder / relativePath;
        // An absolute path is found again from every folder; it is still only one file. Found means openable
        // for reading, folders aside; a pipe or device counts as found, so that its reader says why it refuses it.
        if (isOpenableFile(joined) && !isSameFileAsAny(joined, search.candidates)) {
            search.candidates.push_back(joined.string());
        }
        if (isOpenableFile(folder / "CMakeLists.txt")) {
            search.reachedProjectRoot = true;
            break;
        }
        const std::filesystem::path parent = folder.parent_path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return search;
}

// One folder's copy, or nothing; a single folder can never hold two copies.
std::vector<std::string> candidateIn(const std::filesystem::path& folder, const std::string& relativePath) {
    const std::filesystem::path joined = folder / relativePath;
    return isOpenableFile(joined) ? std::vector<std::string>{joined.string()} : std::vector<std::string>{};
}

std::vector<std::string> collectCandidates(const AssetRoots& roots, const std::filesystem::path& startFolder,
                                           const std::string& relativePath) {
    if (!roots.dataFolder.empty()) {
        return candidateIn(roots.dataFolder, relativePath);
    }
    UpwardSearch search = searchUpwards(startFolder, relativePath);
    if (search.candidates.empty() && !search.reachedProjectRoot && !roots.installedFolder.empty()) {
        return candidateIn(roots.installedFolder, relativePath);
    }
    return std::move(search.candidates);
}

// The process's roots; set once at start-up, before the first search.
AssetRoots processAssetRoots{std::filesystem::path(), installedDataFolder()};

std::filesystem::path checkedDataFolder(const std::string& folder, const std::string& givenBy) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        FATAL(kSourcePathUtils, "The data folder '" + folder + "' given by " + givenBy + " is not a folder");
    }
    return std::filesystem::absolute(folder, error);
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

std::filesystem::path installedDataFolder() {
    return FENNICK_INSTALLED_DATA_DIR;
}

AssetRoots assetRootsFor(const std::optional<std::string>& dataFolderOption,
                         const std::optional<std::string>& dataFolderVariable) {
    AssetRoots roots;
    roots.installedFolder = installedDataFolder();
    if (dataFolderOption) {
        roots.dataFolder = checkedDataFolder(*dataFolderOption, "--data-dir");
    } else if (dataFolderVariable && !dataFolderVariable->empty()) {
        roots.dataFolder = checkedDataFolder(*dataFolderVariable, "FENNICK_DATA_DIR");
    }
    return roots;
}

void useAssetRoots(AssetRoots roots) {
    processAssetRoots = std::move(roots);
}

const AssetRoots& currentAssetRoots() {
    return processAssetRoots;
}

std::string findAssetPath(const std::string& relativePath) {
    return findAssetPath(processAssetRoots, executableFolder(), relativePath);
}

std::string findAssetPath(const std::filesystem::path& startFolder, const std::string& relativePath) {
    return findAssetPath(AssetRoots{}, startFolder, relativePath);
}

std::string findAssetPath(const AssetRoots& roots, const std::filesystem::path& startFolder,
                          const std::string& relativePath) {
    const std::vector<std::string> candidates = collectCandidates(roots, startFolder, relativePath);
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

namespace {
std::vector<std::string> findTextureFilesIn(const AssetRoots& roots, const std::filesystem::path& startFolder,
                                            const std::vector<std::string>& relativePaths) {
    std::vector<std::string> fullPaths;
    fullPaths.reserve(relativePaths.size());
    for (const std::string& relativePath : relativePaths) {
        std::string fullPath = findAssetPath(roots, startFolder, relativePath);
        if (fullPath.empty()) {
            FATAL(kSourcePathUtils, "Could not find texture file: " + relativePath);
        }
        fullPaths.push_back(std::move(fullPath));
    }
    return fullPaths;
}
}  // namespace

std::vector<std::string> findTextureFiles(const std::vector<std::string>& relativePaths) {
    return findTextureFilesIn(processAssetRoots, executableFolder(), relativePaths);
}

std::vector<std::string> findTextureFiles(const std::filesystem::path& startFolder,
                                          const std::vector<std::string>& relativePaths) {
    return findTextureFilesIn(AssetRoots{}, startFolder, relativePaths);
}

std::string findWorkingDirectoryOrAssetFile(const std::string& workingDirectoryPath, const std::string& assetPath) {
    if (isOpenableFile(workingDirectoryPath)) {
        return workingDirectoryPath;
    }
    std::string found = findAssetPath(assetPath);
    return found.empty() ? workingDirectoryPath : found;
}
