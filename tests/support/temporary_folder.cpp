/*
 * Creates uniquely named folders and removes them with their owner. An empty path_ marks an object
 * that owns nothing, which is how a move hands the folder over. The project tree keeps its root
 * one level below such a folder, so its cleanup comes from that member.
 */
#include "support/temporary_folder.h"

#include "support/text_files.h"

#include <stdexcept>
#include <stdlib.h>
#include <utility>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("could not create a temporary folder " + pattern);
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

// The exchange empties the source explicitly, so two destructors cannot remove the same folder.
TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    if (this != &other) {
        // Takes over the old folder and removes it at the end of this block.
        TemporaryFolder discarded(std::move(*this));
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

fs::path TemporaryFolder::write(const fs::path& relativePath, std::string_view text) const {
    // An absolute relativePath would replace path_ altogether, so pass relative ones.
    const fs::path path = path_ / relativePath;
    writeFile(path, text);
    return path;
}

ProjectTree::ProjectTree(std::string_view prefix) : folder_(prefix), root_(folder_.path() / "project") {
    // Also creates the root above it, which the next write needs.
    fs::create_directories(binFolder());
    write("CMakeLists.txt", "project(test_tree)\n");
}

fs::path ProjectTree::write(const fs::path& relativePath, std::string_view text) const {
    const fs::path path = root_ / relativePath;
    writeFile(path, text);
    return path;
}
