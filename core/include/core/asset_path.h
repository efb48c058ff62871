#pragma once
// The asset search: a project-relative path such as "assets/textures/wood_texture.dds" is looked up in the
// data root. The data root is, first choice first:
//   1. a data folder named at start-up (--data-dir or FENNICK_DATA_DIR): only that folder is searched;
//   2. the executable's folder and every folder above it, up to and including the first folder that holds
//      "CMakeLists.txt" (the project root): a source or build tree;
//   3. the installed data folder, only when the upward search found neither the file nor a project root, so
//      a source tree never mixes in an installed copy.
// Candidates of the upward search that are one and the same file count once; two different copies are a
// fatal ambiguity, because the program never chooses between copies.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the search looks besides the upward search; a fresh process has the installed folder of its build.
struct AssetRoots {
    std::filesystem::path dataFolder;       // absolute; when set, the only folder searched
    std::filesystem::path installedFolder;  // tried when the upward search finds nothing outside a project tree
};

// The data folder this build installs its data into, such as /usr/share/games/fennick.
std::filesystem::path installedDataFolder();

// The roots of this process: the installed folder, and the data folder named by dataFolderOption (--data-dir)
// or else by the environment's FENNICK_DATA_DIR. A named folder that is not a folder is fatal
// ("The data folder '<dir>' given by --data-dir is not a folder", or "... given by FENNICK_DATA_DIR ...").
AssetRoots assetRootsFor(const std::optional<std::string>& dataFolderOption,
                         const std::optional<std::string>& dataFolderVariable);
// Makes every later search of this process use roots.
void useAssetRoots(AssetRoots roots);
// The roots this process searches now.
const AssetRoots& currentAssetRoots();

// The folder of the running executable; fatal ("Error retrieving executable path on Windows!") when the
// operating system cannot tell or the path does not fit into 1337 characters.
std::filesystem::path executableFolder();

// The one full path at which relativePath exists in this process's data root; "" when it exists nowhere.
// Two different copies write the candidate list and are fatal.
std::string findAssetPath(const std::string& relativePath);
// The same search with the given roots, the upward search starting at startFolder.
std::string findAssetPath(const AssetRoots& roots, const std::filesystem::path& startFolder,
                          const std::string& relativePath);
// The upward search alone from startFolder, without a data or installed folder.
std::string findAssetPath(const std::filesystem::path& startFolder, const std::string& relativePath);

// The full path of every relative path, in the same order; a path found nowhere is fatal
// ("Could not find texture file: " + path).
std::vector<std::string> findTextureFiles(const std::vector<std::string>& relativePaths);
// The same with the upward search alone, starting at startFolder instead of the executable's folder.
std::vector<std::string> findTextureFiles(const std::filesystem::path& startFolder,
                                          const std::vector<std::string>& relativePaths);

// For files that stored trees open relative to the working directory (the models, the tackler script):
// workingDirectoryPath when a file is there, else the data root's assetPath, else workingDirectoryPath
// unchanged, so that the opener reports the path it always reported.
std::string findWorkingDirectoryOrAssetFile(const std::string& workingDirectoryPath, const std::string& assetPath);
