/*
 * Turns a best record into a small INI text and back, and keeps that text in one file in the
 * player's state folder. The path chosen by bestFileIn steers everything after it: when it is
 * empty, reading gives no best and writing reports success without touching the disk. readBestFile
 * leaves its verdict in the damaged flag, and writeBestFile uses that flag to decide whether the
 * old file is moved aside first, so the same BestFile has to be passed to both, reading first.
 * System calls report failure through errno, which is turned into words for the warning.
 */
#include "app/best_file.h"

#include "core/file_reading.h"
#include "core/log.h"

#include <fcntl.h>
#include <ini.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kSection = "best";
constexpr const char* kTouchdownKey = "touchdown_seconds";
constexpr const char* kGainKey = "longest_gain_yards";
// Far beyond any play, and small enough that hundredths stay exact in an int.
constexpr double kLongestTouchdownSeconds = 1.0e6;

// Reads errno at the moment of the call, so call it before any cleanup that could change errno.
std::string systemReason() { return std::generic_category().message(errno); }

struct ParsedBest {
    BestRecord best;
    bool valid = true;
};

// Accepts the text only if strtod consumes all of it: "12.5" passes, while "12.5s" leaves end on
// the s and an empty value leaves end at the start. errno is cleared first because strtod sets it
// on a range error but never resets it.
std::optional<double> decimalNumber(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Called by the INI parser for each name and value, with the ParsedBest of parseBestFileText as
// user. A bad value clears valid instead of returning 0, the parser's error signal; other sections
// and unknown names are passed over. If a key is repeated, the last good value stands, but one bad
// value still spoils the whole file.
int storeBestValue(void* user, const char* section, const char* name, const char* value) {
    ParsedBest& parsed = *static_cast<ParsedBest*>(user);
    if (std::strcmp(section, kSection) != 0) {
        return 1;
    }
    const std::optional<double> number = decimalNumber(value);
    if (std::strcmp(name, kTouchdownKey) == 0) {
        if (number && *number > 0.0 && *number < kLongestTouchdownSeconds) {
            // Rounded, not cut: 0.29 * 100.0 comes out just under 29 in a double, and a plain cast
            // would store 28.
            parsed.best.touchdownCentiseconds = static_cast<int>(std::lround(*number * 100.0));
        } else {
            parsed.valid = false;
        }
    } else if (std::strcmp(name, kGainKey) == 0) {
        // Only whole yards count, so 12.5 fails the floor test; both 0 and the end zone line
        // itself are allowed.
        if (number && *number >= 0.0 && *number <= kEndZoneYardLine && *number == std::floor(*number)) {
            parsed.best.longestGainYards = static_cast<int>(*number);
        } else {
            parsed.valid = false;
        }
    }
    return 1;
}

void warn(const fs::path& path, const std::string& what) {
    LOG_WARNING(kSourceMain, "The best file " + path.string() + " " + what);
}

// Writes text to a new file in folder and returns its path; empty, with errno set, when it cannot.
fs::path writeTemporaryFile(const fs::path& folder, const std::string& text) {
    // mkstemp overwrites the six X characters in place, so afterwards name holds the real path.
    std::string name = (folder / (std::string(kBestFileName) + ".XXXXXX")).string();
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        return {};
    }
    const char* data = text.data();
    std::size_t left = text.size();
    bool written = true;
    while (written && left > 0) {
        // One write may take fewer bytes than asked, so the loop moves on by count until nothing
        // is left.
        const ssize_t count = ::write(descriptor, data, left);
        written = count > 0;
        if (written) {
            data += count;
            left -= static_cast<std::size_t>(count);
        }
    }
    // The data must be on the disk before the rename makes it the file, or a crash could leave it empty.
    written = written && ::fsync(descriptor) == 0;
    const int savedErrno = errno;
    // close stands on the left of && so that the descriptor is released even after a failed write.
    written = ::close(descriptor) == 0 && written;
    if (!written) {
        ::unlink(name.c_str());
        errno = savedErrno;
        return {};
    }
    return name;
}
}  // namespace

BestFile bestFileIn(const XdgFolders& folders, bool saving) {
    BestFile file;
    if (saving && !folders.stateHome.empty()) {
        file.path = folders.stateHome / kXdgAppFolderName / kBestFileName;
    }
    return file;
}

// A best that is not set gets no line. A record with neither gives just the comment and the
// section header, which parseBestFileText refuses.
std::string bestFileText(const BestRecord& best) {
    std::ostringstream text;
    text << "# The best of every run of Fennick; the game rewrites this file when a best improves.\n[" << kSection
         << "]\n";
    if (best.touchdownCentiseconds) {
        text << kTouchdownKey << " = " << centisecondsText(*best.touchdownCentiseconds) << "\n";
    }
    if (best.longestGainYards) {
        text << kGainKey << " = " << *best.longestGainYards << "\n";
    }
    return text.str();
}

std::optional<BestRecord> parseBestFileText(const std::string& text) {
    ParsedBest parsed;
    if (ini_parse_string(text.c_str(), storeBestValue, &parsed) != 0 || !parsed.valid || parsed.best == BestRecord{}) {
        return std::nullopt;
    }
    return parsed.best;
}

BestRecord readBestFile(BestFile& file) {
    std::error_code error;
    // With the error_code overload a failed lookup does not throw; it counts as a missing file,
    // without a warning.
    if (file.path.empty() || !fs::exists(file.path, error)) {
        return {};
    }
    const FileContents contents = readFileContents(file.path, kTextFileRules);
    if (!contents.ok()) {
        warn(file.path, "cannot be read (" + contents.failure + "); playing without a best");
        file.damaged = true;
        return {};
    }
    const std::optional<BestRecord> best = parseBestFileText(contents.bytes);
    if (!best) {
        warn(file.path, "is not a best file; playing without a best, and it is kept as " + std::string(kBestFileName) +
                            ".bad when a new best is set");
        file.damaged = true;
        return {};
    }
    return *best;
}

bool writeBestFile(BestFile& file, const BestRecord& best) {
    if (file.path.empty()) {
        return true;
    }
    const fs::path folder = file.path.parent_path();
    if (const std::string reason = createPlayerFolder(folder); !reason.empty()) {
        warn(file.path, "cannot be written (" + reason + "); the best is not kept");
        return false;
    }
    // The new text is complete on disk before the old file is touched, so a failure up to here
    // changes nothing in its place.
    const fs::path temporary = writeTemporaryFile(folder, bestFileText(best));
    if (temporary.empty()) {
        warn(file.path, "cannot be written (" + systemReason() + "); the best is not kept");
        return false;
    }
    fs::path damagedCopy = file.path;
    damagedCopy += ".bad";
    // If a damaged file cannot be moved aside, the || skips the second rename, so that file is not
    // overwritten.
    if ((file.damaged && ::rename(file.path.c_str(), damagedCopy.c_str()) != 0) ||
        ::rename(temporary.c_str(), file.path.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        const std::string reason = systemReason();
        ::unlink(temporary.c_str());
        warn(file.path, "cannot be written (" + reason + "); the best is not kept");
        return false;
    }
    // Without this the next improvement would move the good file over the damaged copy.
    file.damaged = false;
    return true;
}
