#pragma once
// The asset search: a project-relative path such as "assets/textures/wood_texture.dds" is looked up
// in the executable's folder and in every folder above it, up to and including the first folder that
// holds "CMakeLists.txt" (the project root). Candidates that are one and the same file count once;
// two different copies are a fatal ambiguity, because the program never chooses between copies.
#include <filesystem>
#include <string>
#include <vector>

// The folder of the running executable; fatal ("Error retrieving executable path on Windows!") when the
// operating system cannot tell or the path does not fit into 1337 characters.
std::filesystem::path executableFolder();

// The one full path at which relativePath exists, searching from the executable's folder; "" when it
// exists nowhere. Two different copies write the candidate list and are fatal.
std::string findAssetPath(const std::string& relativePath);
// The same search starting at startFolder instead of the executable's folder.
std::string findAssetPath(const std::filesystem::path& startFolder, const std::string& relativePath);

// The full path of every relative path, in the same order; a path found nowhere is fatal
// ("Could not find texture file: " + path).
std::vector<std::string> findTextureFiles(const std::vector<std::string>& relativePaths);
// The same search starting at startFolder instead of the executable's folder.
std::vector<std::string> findTextureFiles(const std::filesystem::path& startFolder,
                                          const std::vector<std::string>& relativePaths);
