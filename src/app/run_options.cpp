/*
 * Turns the words of the command line into a CommandLineResult: options for a run, a request for
 * the help or version text, or a rejection with its message. One table of rows supplies
 * getopt_long's long and short options, the handler of each option and the help text.
 * parseCommandLine asks getopt_long for one option at a time, finds its row by the returned code
 * and lets the row's handler write into the result, until the words run out or the action is no
 * longer Run. Nothing is printed here; that is left to the caller. getopt keeps its position in
 * process-wide variables, so two parses must not overlap.
 */
#include "app/run_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace {
// Sets one option's field from its argument (null for an option without one); a bad argument rejects the line.
using ApplyOption = void (*)(CommandLineResult& result, const char* argument);

// One row per option: getopt's table, the handler and the help text all come from here.
struct CommandLineOption {
    // Handlers repeat this name as a literal in their error texts, so renaming an option means
    // changing both.
    const char* name;  // the long name, without "--"
    int argumentKind;  // no_argument, required_argument or optional_argument
    char shortName;    // 0 when the option has no one-letter form
    // The left column of the help text, with the one-letter form written out by hand where there
    // is one.
    const char* synopsis;
    const char* description;
    ApplyOption apply;
};

// Options gathered so far stay in the result; it is the changed action that ends the loop in
// parseCommandLine, so the first error is the one reported.
void reject(CommandLineResult& result, std::string error) {
    result.action = CommandLineAction::Reject;
    result.error = std::move(error);
}

// The argument must not be null, since it is joined into the text. For --frames=0 the message
// reads: invalid argument '0' for '--frames': a whole number of at least 1 is needed.
void rejectArgument(CommandLineResult& result, const char* option, const char* argument, const char* expected) {
    reject(result, std::string("invalid argument '") + argument + "' for '--" + option + "': " + expected);
}

// Only plain decimal digits: a sign, spaces or trailing text would hide a typing mistake.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text, Number minimum) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The empty test comes first because front() needs a character. from_chars itself refuses a
    // plus sign and leading spaces but takes a minus for signed types, hence the explicit check.
    // "12x" stops before the end and is refused, and 4294967296 does not fit 32 bits and comes
    // back as an error, not as a wrapped number.
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || value < minimum) {
        return std::nullopt;
    }
    return value;
}

// A settings path option: an empty path could only end in the asset search's "not found" message.
void applySettingsPath(CommandLineResult& result, const char* argument, const char* option, bool& overridden,
                       std::string& path) {
    // The argument is read without a null check, so this suits only rows with required_argument,
    // for which getopt_long always delivers one.
    if (*argument == '\0') {
        rejectArgument(result, option, argument, "a path is needed");
        return;
    }
    // A repeated option simply overwrites, so the last path given counts.
    overridden = true;
    path = argument;
}

// The formats the game chooses between, by their Vulkan names.
std::optional<VkFormat> candidateFormatNamed(const std::string& name) {
    static const std::vector<std::pair<std::string, VkFormat>> kNamed = {
        {"VK_FORMAT_R32G32B32_SFLOAT", VK_FORMAT_R32G32B32_SFLOAT},
        {"VK_FORMAT_R32G32B32A32_SFLOAT", VK_FORMAT_R32G32B32A32_SFLOAT},
        {"VK_FORMAT_R16G16B16A16_SFLOAT", VK_FORMAT_R16G16B16A16_SFLOAT},
        {"VK_FORMAT_D32_SFLOAT", VK_FORMAT_D32_SFLOAT},
        {"VK_FORMAT_X8_D24_UNORM_PACK32", VK_FORMAT_X8_D24_UNORM_PACK32},
        {"VK_FORMAT_D16_UNORM", VK_FORMAT_D16_UNORM},
    };
    // The comparison is exact, including upper and lower case; a name outside the list gives no
    // format, which the option's handler turns into a rejection.
    for (const auto& [candidate, format] : kNamed) {
        if (candidate == name) {
            return format;
        }
    }
    return std::nullopt;
}

// The position of a row is also its getopt code, and the help lists the rows in this order. The
// handlers capture nothing, which is what lets them convert to plain function pointers in a
// constant table.
constexpr CommandLineOption kOptions[] = {
    {"screenshot", optional_argument, 0, "--screenshot[=NAME]",
     "save the first presented frame as NAME.ppm (screenshot.ppm) and quit",
     [](CommandLineResult& result, const char* name) {
         // Three cases reach this handler: --screenshot passes null and keeps the standard name,
         // --screenshot=NAME passes the name, and --screenshot= passes an empty string, which is
         // refused. A name after a space is not taken as the argument; it is left over and
         // rejected as an unexpected word.
         if (name != nullptr && *name == '\0') {
             rejectArgument(result, "screenshot", name, "a file name is needed");
             return;
         }
         result.options.takeScreenshot = true;
         result.options.hasScreenshotName = name != nullptr;
         result.options.screenshotName = name != nullptr ? name : "";
     }},
    {"window-settings", required_argument, 0, "--window-settings=PATH",
     "read the window settings from PATH instead of assets/settings/window.ini",
     [](CommandLineResult& result, const char* path) {
         applySettingsPath(result, path, "window-settings", result.options.overrideWindowSettings,
                           result.options.windowSettingsPath);
     }},
    {"camera-settings", required_argument, 0, "--camera-settings=PATH",
     "read the camera settings from PATH instead of assets/settings/camera_front.ini",
     [](CommandLineResult& result, const char* path) {
         applySettingsPath(result, path, "camera-settings", result.options.overrideCameraSettings,
                           result.options.cameraSettingsPath);
     }},
    {"renderer-settings", required_argument, 0, "--renderer-settings=PATH",
     "read the renderer settings from PATH instead of assets/settings/renderer_standard.ini",
     [](CommandLineResult& result, const char* path) {
         applySettingsPath(result, path, "renderer-settings", result.options.overrideRendererSettings,
                           result.options.rendererSettingsPath);
     }},
    {"audio-settings", required_argument, 0, "--audio-settings=PATH",
     "read the audio settings from PATH instead of assets/settings/audio.ini",
     [](CommandLineResult& result, const char* path) {
         applySettingsPath(result, path, "audio-settings", result.options.overrideAudioSettings,
                           result.options.audioSettingsPath);
     }},
    {"mute", no_argument, 0, "--mute", "play without sound",
     [](CommandLineResult& result, const char*) { result.options.mute = true; }},
    {"frames", required_argument, 0, "--frames=N", "quit after N frames and print frame-time statistics",
     [](CommandLineResult& result, const char* count) {
         // The minimum is 1 because runGame takes only a count above 0 as a request for the
         // statistics.
         if (const auto frames = wholeNumber<std::int64_t>(count, 1)) {
             result.options.maxFrames = *frames;
         } else {
             rejectArgument(result, "frames", count, "a whole number of at least 1 is needed");
         }
     }},
    {"unsupported-format", required_argument, 0, "--unsupported-format=NAME",
     "treat the Vulkan format NAME (VK_FORMAT_...) as unsupported by the device",
     [](CommandLineResult& result, const char* name) {
         if (const auto format = candidateFormatNamed(name)) {
             // Unlike the options that overwrite, this one collects: each use adds another format
             // to the list.
             result.options.unsupportedFormats.push_back(*format);
         } else {
             rejectArgument(result, "unsupported-format", name,
                            "one of the formats the game chooses from is needed");
         }
     }},
    {"seed", required_argument, 0, "--seed=N", "place the tacklers and power-ups from N, the same way in every run",
     [](CommandLineResult& result, const char* text) {
         // Zero is a valid seed. runGame tells it from no seed at all by whether the field holds a
         // value, and picks random placements in the latter case.
         if (const auto seed = wholeNumber<std::uint32_t>(text, 0)) {
             result.options.seed = *seed;
         } else {
             rejectArgument(result, "seed", text, "a whole number from 0 to 4294967295 is needed");
         }
     }},
    {"data-dir", required_argument, 0, "--data-dir=DIR",
     "read assets/ and scripts/ from DIR, not from the project tree or the installed data folder",
     [](CommandLineResult& result, const char* folder) {
         if (*folder == '\0') {
             rejectArgument(result, "data-dir", folder, "a folder is needed");
             return;
         }
         result.options.dataFolder = folder;
     }},
    {"no-save", no_argument, 0, "--no-save", "neither read nor write the best time and gain for this run",
     [](CommandLineResult& result, const char*) { result.options.saveBest = false; }},
    {"help", no_argument, 'h', "-h, --help", "print this text and quit",
     [](CommandLineResult& result, const char*) { result.action = CommandLineAction::ShowHelp; }},
    {"version", no_argument, 0, "--version", "print the version and quit",
     [](CommandLineResult& result, const char*) { result.action = CommandLineAction::ShowVersion; }},
};
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));

// getopt_long returns this plus the row index for a long option, so every row is told apart from short letters.
constexpr int kLongOptionBase = 256;

// Maps a getopt code back to its row: 256 is the first row, 258 the third, and a smaller code such
// as 'h' is searched among the one-letter forms. Gives null when no row fits.
const CommandLineOption* findOption(int code) {
    if (code >= kLongOptionBase && code < kLongOptionBase + kOptionCount) {
        return &kOptions[code - kLongOptionBase];
    }
    for (const CommandLineOption& option : kOptions) {
        // The test against 0 keeps rows without a letter from matching a code of 0.
        if (option.shortName != 0 && option.shortName == code) {
            return &option;
        }
    }
    return nullptr;
}

// getopt's own wording for a long option it could not match: unknown, or the start of several names.
std::string unmatchedOptionError(const std::string& argument) {
    // Cuts the dashes and any "=value" off: for "--foo=1" the '=' is at 5, so 3 characters from
    // position 2 give "foo". Without a '=' the count is huge and substr stops at the end of the
    // word. The word must have at least two characters, or substr throws.
    const std::string typed = argument.substr(2, argument.find('=') - 2);
    std::string possibilities;
    int matches = 0;
    for (const CommandLineOption& option : kOptions) {
        // A row matches when its name begins with what was typed, so "--s" finds screenshot and
        // seed.
        if (std::string_view(option.name).substr(0, typed.size()) == typed) {
            possibilities += std::string(" '--") + option.name + "'";
            ++matches;
        }
    }
    // A single match does not arise from an abbreviation, because getopt_long accepts an
    // unambiguous one by itself.
    if (matches > 1) {
        return "option '--" + typed + "' is ambiguous; possibilities:" + possibilities;
    }
    return "unrecognized option '" + argument + "'";
}

}  // namespace

// Expects the words without the program name, as main passes them. Parsing stops at the first
// option that changes the action, so "--help --frames=0" shows the help while "--frames=0 --help"
// is rejected.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a leading colon makes a missing argument report ':' rather than '?'
    for (int row = 0; row < kOptionCount; ++row) {
        const CommandLineOption& entry = kOptions[row];
        // The null flag pointer makes getopt_long return the code instead of storing it in a
        // variable.
        longOptions.push_back({entry.name, entry.argumentKind, nullptr, kLongOptionBase + row});
        if (entry.shortName != 0) {
            shortOptions += entry.shortName;
            shortOptions += entry.argumentKind == required_argument ? ":" : "";
        }
    }
    // getopt_long finds the end of the table by this row of zeros.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders argv, so it works on copies; argv[0] is the name its callers expect there.
    std::vector<std::string> words = arguments;
    // All words must be in place before the pointers below are taken: a later insertion could move
    // the strings and leave argv dangling.
    words.insert(words.begin(), kProgramName);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    CommandLineResult result;
    optind = 0;  // 0, not 1: glibc then also forgets the state of the previous parse
    opterr = 0;  // the caller prints; the parse itself stays silent
    while (result.action == CommandLineAction::Run) {
        const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        // At -1 the options are used up, and optind stands at the first word that is not an
        // option, or at argc.
        if (code == -1) {
            break;
        }
        // optopt names the option getopt stopped at: a row's code, a letter, or 0 for a word it could not match.
        const CommandLineOption* stoppedAt = optopt >= kLongOptionBase ? findOption(optopt) : nullptr;
        if (code == ':' || code == '?') {
            // A known long option was misused: "--frames" as the last word lacks its argument, and
            // "--mute=1" has one it does not take.
            if (stoppedAt != nullptr) {
                reject(result, std::string("option '--") + stoppedAt->name +
                                   (code == ':' ? "' requires an argument" : "' doesn't allow an argument"));
            } else if (optopt != 0) {
                // Here optopt holds a letter, so "-x" gives: invalid option -- 'x'.
                reject(result, std::string(code == ':' ? "option requires an argument -- '" : "invalid option -- '") +
                                   static_cast<char>(optopt) + "'");
            } else {
                // getopt has already stepped past the word it could not match, so that word is one
                // before optind.
                reject(result, unmatchedOptionError(argv[static_cast<size_t>(optind - 1)]));
            }
        } else if (const CommandLineOption* matched = findOption(code)) {
            // optarg is null for an option without an argument; otherwise it points into the words
            // held by this function.
            matched->apply(result, optarg);
        }
    }
    // Leftover words are an error, but only while the action is still Run, so that they do not
    // replace a help request or an earlier message.
    if (result.action == CommandLineAction::Run && optind < argc) {
        reject(result, "unexpected argument '" + std::string(argv[static_cast<size_t>(optind)]) + "'");
    }
    return result;
}

std::string usageText() {
    std::string text = std::string("Usage: ") + kProgramName + " [options]\nOptions:\n";
    for (const CommandLineOption& option : kOptions) {
        std::string line = std::string("  ") + option.synopsis;
        // Descriptions start at column 29, or two spaces after a longer synopsis. The longest now,
        // --unsupported-format=NAME, has 25 characters; with the indent of 2 and the gap of 2 it
        // comes to exactly 29.
        line.resize(std::max<size_t>(line.size() + 2, 29), ' ');
        text += line + option.description + "\n";
    }
    return text;
}

// Ends with its own newline, as the help text does, because main prints both as they are.
std::string versionText() {
    return std::string("Fennick ") + FENNICK_VERSION + "\n" + kCopyrightLine + "\n";
}
