#pragma once
#include <vulkan/vulkan.h>

// What one run of the game was asked to do, filled from the command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RunOptions {
    bool takeScreenshot = false;            // write the first presented frame, then leave the frame loop
    bool overrideCameraSettings = false;    // read cameraSettingsPath instead of the default camera file
    bool overrideRendererSettings = false;  // read rendererSettingsPath instead of the default renderer file
    bool hasScreenshotName = false;         // screenshotName replaces the base name "screenshot"
    std::string screenshotName;
    std::string cameraSettingsPath;
    std::string rendererSettingsPath;
    std::int64_t maxFrames = 0;  // leave the frame loop after this many frames; 0 runs until the window closes
    bool overrideWindowSettings = false;  // read windowSettingsPath instead of the default window file
    std::string windowSettingsPath;
    // Formats the format choices treat as unsupported, as on a GPU without them; empty in a normal run.
    std::vector<VkFormat> unsupportedFormats;
    std::optional<std::uint32_t> seed;  // places tacklers and power-ups the same in every run; else at random
    std::optional<std::string> dataFolder;  // --data-dir: the one folder assets/ and scripts/ are read from
    bool saveBest = true;  // --no-save: the best file is neither read nor written
    bool overrideAudioSettings = false;     // read audioSettingsPath instead of the default audio file
    std::string audioSettingsPath;
    bool mute = false;  // no sound this run, whatever the audio settings say
};

enum class CommandLineAction { Run, ShowHelp, ShowVersion, Reject };

struct CommandLineResult {
    CommandLineAction action = CommandLineAction::Run;
    RunOptions options;
    std::string error;  // why the command line was rejected, worded as getopt words it; empty otherwise
};

// The name every message and the help text use, whatever path the program was started by.
inline constexpr const char* kProgramName = "fennick";

// Reads the arguments that follow the program name with getopt_long; never exits and never prints.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// The usage text, ending with a newline.
std::string usageText();

inline constexpr const char* kCopyrightLine =
    "Copyright (c) 2026 The Fennick developers. MIT License: see the LICENSE file.";

// The version line and the copyright line, each ending with a newline.
std::string versionText();
