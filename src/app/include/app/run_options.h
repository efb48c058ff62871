#pragma once
// What one run of the game was asked to do, filled from the command line.
#include <cstdint>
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
};

enum class CommandLineAction { Run, ShowHelp, ShowVersion, Reject };

struct CommandLineResult {
    CommandLineAction action = CommandLineAction::Run;
    RunOptions options;
    std::string error;  // why the command line was rejected; empty otherwise
};

// Reads the arguments that follow the program name; never exits and never prints.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// The usage text, ending with a newline.
std::string usageText(std::string_view programName);

// The version line, ending with a newline.
std::string versionText();
