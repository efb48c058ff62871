#pragma once
// The best kept from run to run, in <state home>/fennick/best.ini. The file is replaced whole, through a
// temporary file in the same folder, so a failed write never leaves half a file; a file that cannot be read
// counts as no best and is kept aside as best.ini.bad once a new best replaces it.
#include "core/xdg_folders.h"
#include "game/score.h"

#include <filesystem>
#include <optional>
#include <string>

inline constexpr const char* kBestFileName = "best.ini";

struct BestFile {
    std::filesystem::path path;  // empty: nothing is read or written (--no-save, or no state folder)
    bool damaged = false;        // the file there could not be read or parsed; set by readBestFile
};

// The best file of these folders; with saving off, one that touches nothing.
BestFile bestFileIn(const XdgFolders& folders, bool saving);

// The file's text for a best record.
std::string bestFileText(const BestRecord& best);
// The best record a file's text holds; nullopt when the text is not one (bad line, bad value, or no best in it).
std::optional<BestRecord> parseBestFileText(const std::string& text);

// The best the file holds. A missing file is no best; one that cannot be read or parsed gives one WARNING
// naming it, counts as no best and marks the file damaged.
BestRecord readBestFile(BestFile& file);
// Replaces the file with best (a damaged file is first renamed to best.ini.bad); returns false after a
// WARNING naming the file and the reason when it cannot, leaving what was there.
bool writeBestFile(BestFile& file, const BestRecord& best);
