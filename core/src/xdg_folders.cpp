/*
 * Resolves the user's configuration, data, state and pictures folders from environment variables,
 * with fallbacks below HOME, and creates folders on request. The environment comes in as a
 * function, so xdgFoldersFrom works on any source of values, while xdgFolders passes getenv. The
 * configuration folder has to be resolved before the pictures folder, because user-dirs.dirs is
 * read from it. An empty path means that a folder could not be determined.
 */
#include "core/xdg_folders.h"

#include "core/file_reading.h"

#include <sys/stat.h>

#include <cerrno>

#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

namespace {
namespace fs = std::filesystem;

// An unset, empty or relative value is invalid and ignored, as the base-directory rules ask.
std::optional<fs::path> absoluteValue(const EnvironmentReader& environment, const std::string& name) {
    const std::optional<std::string> value = environment(name);
    if (!value || value->empty() || !fs::path(*value).is_absolute()) {
        return std::nullopt;
    }
    return fs::path(*value);
}

fs::path baseFolder(const EnvironmentReader& environment, const std::string& name,
                    const std::optional<fs::path>& home, const fs::path& defaultBelowHome) {
    if (const auto value = absoluteValue(environment, name)) {
        return *value;
    }
    return home ? *home / defaultBelowHome : fs::path();
}

// Empty when the file cannot be read; a pipe or device in its place is not waited for.
std::string readTextFile(const fs::path& path) {
    return readFileContents(path, kTextFileRules).bytes;
}
}  // namespace

// The last complete matching line wins, as each one overwrites or clears found. With home /home/u,
// the value "$HOME/Pics" gives /home/u/Pics.
fs::path picturesDirFromUserDirs(const std::string& userDirsText, const fs::path& home) {
    std::istringstream lines(userDirsText);
    fs::path found;
    for (std::string line; std::getline(lines, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        const std::size_t start = line.find_first_not_of(" \t");
        // The key must start at the first non-blank character, which passes over lines commented
        // out with #.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        const std::size_t valueStart = start + key.size();
        const std::size_t valueEnd = line.find('"', valueStart);
        if (valueEnd == std::string::npos) {
            continue;
        }
        const std::string value = line.substr(valueStart, valueEnd - valueStart);
        const std::string homePrefix = "$HOME";
        if (value.compare(0, homePrefix.size(), homePrefix) == 0) {
            const std::string rest = value.substr(homePrefix.size());
            // "$HOME" or "$HOME/" alone is how the file says that the folder is switched off.
            if (home.empty() || rest.find_first_not_of('/') == std::string::npos || rest.front() != '/') {
                found.clear();
                continue;
            }
            // A right-hand path that starts with a slash would replace home in the join, so the
            // separator is cut off first.
            found = home / rest.substr(1);
        } else if (fs::path(value).is_absolute()) {
            found = value;
        } else {
            found.clear();
        }
    }
    return found;
}

XdgFolders xdgFoldersFrom(const EnvironmentReader& environment) {
    const std::optional<fs::path> home = absoluteValue(environment, "HOME");
    XdgFolders folders;
    folders.configHome = baseFolder(environment, "XDG_CONFIG_HOME", home, ".config");
    folders.dataHome = baseFolder(environment, "XDG_DATA_HOME", home, fs::path(".local") / "share");
    folders.stateHome = baseFolder(environment, "XDG_STATE_HOME", home, fs::path(".local") / "state");
    if (const auto pictures = absoluteValue(environment, "XDG_PICTURES_DIR")) {
        folders.picturesDir = *pictures;
    } else if (!folders.configHome.empty()) {
        folders.picturesDir =
            picturesDirFromUserDirs(readTextFile(folders.configHome / "user-dirs.dirs"), home.value_or(fs::path()));
    }
    return folders;
}

XdgFolders xdgFolders() {
    return xdgFoldersFrom([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

std::string createPlayerFolder(const fs::path& folder) {
    // Made one level at a time so that every folder this call creates gets mode 700, not just the last.
    std::vector<fs::path> missing;
    std::error_code error;
    // Collects the missing levels from the deepest up: for /a/b/c with only /a present, missing
    // holds /a/b/c and then /a/b. A relative path ends the walk with an empty parent.
    for (fs::path level = folder; !level.empty() && !fs::exists(level, error); level = level.parent_path()) {
        missing.push_back(level);
        // A root is its own parent, so without this test the walk would not end there.
        if (level == level.parent_path()) {
            break;
        }
    }
    // Runs backwards because mkdir needs the parent to exist first.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        // EEXIST is no failure: another process may have made the level since the walk above.
        if (::mkdir(level->c_str(), 0700) != 0 && errno != EEXIST) {
            return std::generic_category().message(errno);
        }
    }
    // Catches the case where something other than a directory already has this name.
    if (!fs::is_directory(folder, error)) {
        return error ? error.message() : std::generic_category().message(ENOTDIR);
    }
    return "";
}
