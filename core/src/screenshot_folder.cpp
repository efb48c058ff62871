/*
 * Decides where screenshots go. A requested base name stays as given unless it is plain and the
 * working directory is not writable; then it moves into the first per-user folder that can be
 * created and written. Player screenshots get a time-stamped path in a given folder instead.
 */
#include "core/screenshot_folder.h"

#include "core/log.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

fs::path makePlayerScreenshotFolder(const XdgFolders& folders) {
    std::vector<fs::path> choices;
    if (!folders.picturesDir.empty()) {
        choices.push_back(folders.picturesDir / "Fennick");
    }
    if (!folders.dataHome.empty()) {
        choices.push_back(folders.dataHome / kXdgAppFolderName / "screenshots");
    }
    for (const fs::path& folder : choices) {
        // An empty string means success, also for a folder that already existed, so write access
        // needs its own test. If either fails, the next choice is tried.
        if (createPlayerFolder(folder).empty() && ::access(folder.c_str(), W_OK) == 0) {
            return folder;
        }
    }
    return {};
}

std::string chooseScreenshotBaseName(const std::string& baseName, const XdgFolders& folders,
                                     bool workingDirectoryWritable) {
    // A name with a folder of its own says where it wants the file; only a plain name may be moved.
    if (fs::path(baseName).has_parent_path() || workingDirectoryWritable) {
        return baseName;
    }
    const fs::path folder = makePlayerScreenshotFolder(folders);
    if (folder.empty()) {
        return baseName;
    }
    const std::string moved = (folder / baseName).string();
    LOG_INFO(kSourceMain, "The working directory is not writable; the screenshot goes to " + moved + ".ppm");
    return moved;
}

std::string screenshotBaseNameFor(const std::string& baseName, const XdgFolders& folders) {
    return chooseScreenshotBaseName(baseName, folders, ::access(".", W_OK) == 0);
}

fs::path newPlayerScreenshotPath(const fs::path& folder, const std::tm& localTime) {
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "fennick-%Y%m%d-%H%M%S", &localTime);
    fs::path path = folder / (std::string(stamp) + ".png");
    // With an error code, exists returns false on failure instead of throwing, so the loop then
    // ends with the current path.
    std::error_code error;
    // Two pictures within one second must not overwrite each other.
    for (int count = 2; fs::exists(path, error); ++count) {
        path = folder / (std::string(stamp) + "-" + std::to_string(count) + ".png");
    }
    return path;
}
