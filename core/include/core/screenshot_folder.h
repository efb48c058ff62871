#pragma once
// Where a screenshot goes when the working directory cannot take it: the player's own screenshot folder.
#include "core/xdg_folders.h"

#include <ctime>
#include <filesystem>
#include <string>

// The player's screenshot folder, made (mode 700) when missing: <pictures>/Fennick, or, when there is no
// pictures folder or it cannot be made, <data home>/fennick/screenshots; "" when neither can be made.
std::filesystem::path makePlayerScreenshotFolder(const XdgFolders& folders);

// The base name to write a screenshot under: baseName as given when it names a folder, or when the working
// directory is writable; otherwise baseName in the player's screenshot folder, with a LOG line saying where.
// When no such folder can be made either, baseName as given, whose write then reports the failure.
std::string chooseScreenshotBaseName(const std::string& baseName, const XdgFolders& folders,
                                     bool workingDirectoryWritable);
// The same for this process's working directory.
std::string screenshotBaseNameFor(const std::string& baseName, const XdgFolders& folders);

// The path of a new screenshot taken at that local time in folder: fennick-YYYYMMDD-HHMMSS.png, or with -2, -3
// and so on before ".png" when a file of that name is already there.
std::filesystem::path newPlayerScreenshotPath(const std::filesystem::path& folder, const std::tm& localTime);
