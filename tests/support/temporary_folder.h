#pragma once
// Folders of a test's own: a temporary folder, and a project tree in one, as the asset search expects.
#include <filesystem>
#include <string>
#include <string_view>

// A new folder under the system's temporary folder, made by mkdtemp (mode 700), removed with everything
// in it when destroyed.
class TemporaryFolder {
public:
    // Makes the folder <temp>/<prefix>XXXXXX; throws std::runtime_error when it cannot.
    explicit TemporaryFolder(std::string_view prefix = "fennick-test-");
    ~TemporaryFolder();
    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relativePath) const { return path_ / relativePath; }
    // Replaces (or creates) the file at the folder-relative path with text; returns its full path.
    std::filesystem::path write(const std::filesystem::path& relativePath, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// A project of the test's own: <temporary folder>/project holding the CMakeLists.txt that marks a project
// root, and its executable folder build/bin. The temporary folder around it lies outside the project.
class ProjectTree {
public:
    // Makes the tree; throws std::runtime_error when it cannot.
    explicit ProjectTree(std::string_view prefix = "fennick-tree-");

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path binFolder() const { return root_ / "build" / "bin"; }
    // The folder that holds the project root, for files outside the project.
    const std::filesystem::path& outside() const { return folder_.path(); }
    // Replaces (or creates) the file at the root-relative path with text; returns its full path.
    std::filesystem::path write(const std::filesystem::path& relativePath, std::string_view text) const;

private:
    TemporaryFolder folder_;
    std::filesystem::path root_;
};
