#include "app/run_options.h"

#include <charconv>
#include <optional>

namespace {
// The value after "=" when argument is "<name>=<value>", nothing otherwise.
std::optional<std::string> valueOf(const std::string& argument, std::string_view name) {
    if (argument.size() <= name.size() || argument.compare(0, name.size(), name) != 0 || argument[name.size()] != '=') {
        return std::nullopt;
    }
    return argument.substr(name.size() + 1);
}

CommandLineResult rejected(std::string error) {
    CommandLineResult result;
    result.action = CommandLineAction::Reject;
    result.error = std::move(error);
    return result;
}

// Only plain decimal digits: a sign, spaces or trailing text would hide a typing mistake.
std::optional<std::int64_t> positiveCount(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1) {
        return std::nullopt;
    }
    return value;
}

// Plain decimal digits that fit 32 bits, 0 included.
std::optional<std::uint32_t> seedValue(const std::string& text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}
}  // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineResult result;
    RunOptions& options = result.options;
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            result.action = CommandLineAction::ShowHelp;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLineAction::ShowVersion;
            return result;
        }
        if (argument == "--screenshot") {
            options.takeScreenshot = true;
        } else if (const auto name = valueOf(argument, "--screenshot")) {
            if (name->empty()) {
                return rejected("--screenshot= needs a file name");
            }
            options.takeScreenshot = true;
            options.hasScreenshotName = true;
            options.screenshotName = *name;
        } else if (const auto cameraPath = valueOf(argument, "--camera-settings")) {
            if (cameraPath->empty()) {
                return rejected("--camera-settings= needs a path");
            }
            options.overrideCameraSettings = true;
            options.cameraSettingsPath = *cameraPath;
        } else if (const auto rendererPath = valueOf(argument, "--renderer-settings")) {
            if (rendererPath->empty()) {
                return rejected("--renderer-settings= needs a path");
            }
            options.overrideRendererSettings = true;
            options.rendererSettingsPath = *rendererPath;
        } else if (const auto frames = valueOf(argument, "--frames")) {
            const auto count = positiveCount(*frames);
            if (!count) {
                return rejected("--frames= needs a whole number of at least 1, not '" + *frames + "'");
            }
            options.maxFrames = *count;
        } else if (const auto seedText = valueOf(argument, "--seed")) {
            const auto seed = seedValue(*seedText);
            if (!seed) {
                return rejected("--seed= needs a whole number from 0 to 4294967295, not '" + *seedText + "'");
            }
            options.seed = *seed;
        } else {
            return rejected("unknown option '" + argument + "'");
        }
    }
    return result;
}

std::string usageText(std::string_view programName) {
    std::string text = "Usage: ";
    text += programName;
    text +=
        " [options]\n"
        "Options:\n"
        "  --screenshot               save the first presented frame as screenshot.ppm and quit\n"
        "  --screenshot=NAME          the same, saved as NAME.ppm\n"
        "  --camera-settings=PATH     read the camera settings from PATH instead of assets/settings/camera_front.ini\n"
        "  --renderer-settings=PATH   read the renderer settings from PATH instead of "
        "assets/settings/renderer_standard.ini\n"
        "  --frames=N                 quit after N frames and print frame-time statistics\n"
        "  --seed=N                   place the tacklers and power-ups from N, the same way in every run\n"
        "  --help                     print this text and quit\n"
        "  --version                  print the version and quit\n";
    return text;
}

std::string versionText() {
    return std::string("Fennick ") + FENNICK_VERSION + "\n";
}
