// Broken input files given to the real game in a private project tree: a file the game can do without
// gives a message and the run goes on; a file it needs ends the run with status 1 and its message.
// Neither may end in a crash, a validation message or a sanitizer report.
#include "e2e/game_session.h"
#include "framework/dds_test_files.h"
#include "support/log_lines.h"
#include "support/text_files.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {
namespace fs = std::filesystem;

// Each table entry pairs a function that damages a private project copy with the arguments, exit
// status, stream and line count expected from the game. The small factory functions only build
// those damaging functions, and no file changes until the parameterized test calls one on its own
// fresh copy. The test then starts the game from that copy, waits for its end, and counts the
// lines of the chosen stream that match the entry's pattern. Namespace-scope objects are
// initialized from top to bottom, so the strings that the table uses must stay above it.
enum class Stream { Output, Error };

// The entry does not own its two C strings. They must point to literals or to strings that live as
// long as the program, because the test reads them long after the table is built.
struct BadInputCase {
    // It also becomes the last part of the test's name, so it must be unique in the table and hold
    // nothing but letters, digits and underscores.
    const char* name;
    // Called once, before the game starts. Entries that go wrong through their arguments alone use
    // a lambda that does nothing.
    std::function<void(const ProjectCopy&)> breakTree;
    // An entry with exit code 0 must include --frames=3 here, since the test then also demands the
    // closing line for three frames.
    std::vector<std::string> arguments;
    int exitCode;
    Stream stream;       // where the message shows
    const char* message;  // a regular expression that one line of that stream must contain
    int messageLines;    // how many lines must contain it
};

// The bytes follow a fixed formula and not a random source, so a failing case fails the same way
// on the next run.
std::string garbage() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        // The first bytes are 13, 151 and 38. As 251 is prime and does not divide 7919, the
        // sequence passes through every value from 0 to 250 before it repeats, so the text holds
        // zero bytes and line ends too. The largest product, 4095 * 7919, still fits an int.
        bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
    }
    return bytes;
}

std::function<void(const ProjectCopy&)> removeFile(const std::string& relativePath) {
    // The path is captured by value because the lambda outlives this call. fs::remove returns
    // false for a path that does not exist and does not throw, so a mistyped path leaves the tree
    // whole and shows up only in the test's expectations.
    return [relativePath](const ProjectCopy& tree) { fs::remove(tree.root() / relativePath); };
}

// The text travels as a std::string with its length, so the zero bytes of garbage() stay part of
// what is captured.
std::function<void(const ProjectCopy&)> replaceFile(const std::string& relativePath, const std::string& text) {
    return [relativePath, text](const ProjectCopy& tree) { tree.writeFile(relativePath, text); };
}

// Keeps the first bytes of the file, as an interrupted copy would.
std::function<void(const ProjectCopy&)> truncateFile(const std::string& relativePath, std::uintmax_t size) {
    // resize_file would lengthen a shorter file with zeros, so size has to be below the file's
    // real length. The texture case keeps 100 bytes, which ends inside the 128 bytes that the
    // signature and header of a DDS file take.
    return [relativePath, size](const ProjectCopy& tree) { fs::resize_file(tree.root() / relativePath, size); };
}

// Three frames are enough for errors that come back every frame to be counted: the cases with a
// failing Update_enemy expect three lines for each tackler.
const std::vector<std::string> kShortRun = {"--frames=3"};

// A FIFO in place of the file, with no writer: a reader that opened it blocking would wait for ever.
std::function<void(const ProjectCopy&)> replaceByFifo(const std::string& relativePath) {
    return [relativePath](const ProjectCopy& tree) {
        const fs::path path = tree.root() / relativePath;
        // mkfifo fails when the path already exists, so the regular file has to go first.
        fs::remove_all(path);
        if (mkfifo(path.c_str(), 0600) != 0) {
            // The exception leaves the test before the game is started, so a case cannot pass with
            // the file merely absent.
            throw std::runtime_error("mkfifo failed for " + path.string());
        }
    };
}

// A link to target in place of the file: /dev/zero never ends, a reader that reads to the end spins for ever.
std::function<void(const ProjectCopy&)> replaceByLink(const std::string& relativePath, const fs::path& target) {
    return [relativePath, target](const ProjectCopy& tree) {
        const fs::path path = tree.root() / relativePath;
        // create_symlink throws if something is already at the path. remove_all takes away a link
        // itself and not what it points to, so a target such as /dev/zero is never touched.
        fs::remove_all(path);
        fs::create_symlink(target, path);
    };
}

std::function<void(const ProjectCopy&)> prependToFile(const std::string& relativePath, const std::string& text) {
    return [relativePath, text](const ProjectCopy& tree) {
        // The argument is built completely before writeFile is called, so the old content is read
        // before the same file is written.
        tree.writeFile(relativePath, text + readFile(tree.root() / relativePath));
    };
}

std::function<void(const ProjectCopy&)> writeBytes(const std::string& relativePath, std::vector<std::byte> bytes) {
    // The lambda keeps its own copy of the bytes, so the caller's vector may be gone by the time
    // the test runs.
    return [relativePath, bytes](const ProjectCopy& tree) {
        writeDdsTestFile(tree.root() / relativePath, bytes);
    };
}

// A well-formed BC1 file of one level, 65535 x 4 texels: wider than any device's images here.
std::vector<std::byte> wideDdsFile() {
    DdsFileDescription description;
    description.width = 65535;
    description.height = 4;
    description.mipMapCount = 1;
    // BC1 stores each block of 4 x 4 texels in 8 bytes, and a partly filled block counts as a
    // whole one. The width gives (65535 + 3) / 4 = 16384 blocks, the height gives a single row,
    // and so the data is 131072 bytes. With the right amount of data, the size of the image is the
    // one thing left to object to.
    description.pixelByteCount = static_cast<size_t>((65535 + 3) / 4) * 8;
    return makeDdsFile(description);
}

// The one WARNING line of a camera value that keeps its default; the arguments are regular expressions.
const char* cameraWarning(const std::string& keyAndValue, const std::string& range, const std::string& fallback) {
    // The table keeps only the returned pointer, so each pattern must stay alive and in place. The
    // vector may move its unique_ptrs when it grows, but the strings they own do not move. Being
    // local to the function, the vector is constructed on the first call, which happens while the
    // table is being initialized.
    static std::vector<std::unique_ptr<std::string>> patterns;
    patterns.push_back(std::make_unique<std::string>(
        "^" +
        logLinePattern("WARNING",
                       "\\[camera\\] " + keyAndValue + " is outside the accepted range " + range + "; the default " +
                           fallback + " is used instead",
                       "Main") +
        "$"));
    return patterns.back()->c_str();
}

// The one WARNING line of the window settings' second line, too long for the settings parser.
const char* overlongLineWarning() {
    static const std::string pattern =
        "^" +
        logLinePattern("WARNING", "Line 2 of 'assets/settings/window\\.ini' is longer than 198 characters and is ignored",
                       "Main") +
        "$";
    return pattern.c_str();
}

// The one WARNING line of a sound file the game plays as silence; reason is a regular expression.
const char* soundWarning(const std::string& file, const std::string& reason) {
    // Held in the same way as the camera patterns, since each call yields a different text whose
    // pointer goes into the table. The file name passes through regexLiteral, so the dot in
    // tackle.wav stands for a dot only, while reason goes into the pattern as it is.
    static std::vector<std::unique_ptr<std::string>> patterns;
    patterns.push_back(std::make_unique<std::string>(
        "^" +
        logLinePattern("WARNING",
                       "The sound file '" + regexLiteral(file) + "' cannot be played: " + reason +
                           "; that sound stays silent",
                       "Main") +
        "$"));
    return patterns.back()->c_str();
}

// The path is relative to the root of the project copy. The messages name the same script as
// ../../scripts/enemy_control.lua, so the patterns spell that form out.
const char* const kTacklerScript = "scripts/enemy_control.lua";
// Each round stores one more string of over 64 KiB in a table that stays reachable, so the garbage
// collector cannot free any of them. The script must create the global hoard before this loop, as
// both cases do; otherwise it would fail at once on indexing nil and never reach a limit.
const std::string kHoardingLoop = "for i = 1, math.huge do hoard[i] = string.rep(' ', 65536) .. i end";
// Filling fresh memory takes processor time too, so a hoard within one call meets either limit first.
const std::string kEitherLimit =
    "lua: error: (not enough memory|.*the script ran for more than 3 ms of processor time in one call)$";
// kEitherLimit ends in $, so it has to come last in any pattern built from it. The table stores
// c_str() of this string, which stays valid because the constant is never changed and lives until
// the program ends.
const std::string kTopLevelHoardMessage = R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: )" + kEitherLimit;
// This is the form for an error raised inside Update_enemy, where the script has loaded and the
// prefix names the update instead of the file.
const std::string kUpdateHoardMessage = "^Enemy Lua Update Error: " + kEitherLimit;

// The pattern needs "Using" directly after the quoted file name. The line for a settings file
// linked to /dev/zero puts a reason between the two, so that case has a pattern of its own.
const char* const kDefaultsMessage = R"(^ERROR: Failed to load 'assets/settings/window\.ini'\. Using default values instead\.$)";

// Fields follow the order of BadInputCase. Where damage shows no message of its own, the pattern
// is the closing "Frames: 3, " line, which proves the run went on. Tackler script errors are
// expected once per tackler on loading and three times that on updating, but a failing Init_enemy
// ends the run after one line. The camera limits are open intervals, so 0 and 180 are both refused
// for fov. For near = 150 with far = 100 the range quotes the file's own far, hence (0, 100).
const BadInputCase kCases[] = {
    {"MissingWindowSettings", removeFile("assets/settings/window.ini"), kShortRun, 0, Stream::Output,
     kDefaultsMessage, 1},
    {"MissingRendererSettingsGivenOnTheCommandLine", [](const ProjectCopy&) {},
     {"--frames=3", "--renderer-settings=assets/settings/no_such_renderer.ini"}, 0, Stream::Output,
     R"(^ERROR: Failed to load 'assets/settings/no_such_renderer\.ini'\. Using default values instead\.$)", 1},
    {"EmptyWindowSettings", replaceFile("assets/settings/window.ini", ""), kShortRun, 0, Stream::Output,
     R"(^Frames: 3, )", 1},
    {"TruncatedWindowSettings", replaceFile("assets/settings/window.ini", "[window]\nwid"), kShortRun, 0,
     Stream::Output, R"(^Frames: 3, )", 1},
    {"GarbageCameraSettings", replaceFile("assets/settings/camera_front.ini", garbage()), kShortRun, 0,
     Stream::Output, R"(^Frames: 3, )", 1},
    {"MissingTexture", removeFile("assets/textures/wood_texture.dds"), kShortRun, 1, Stream::Error,
     R"(^Could not find texture file: assets/textures/wood_texture\.dds$)", 1},
    {"TruncatedTexture", truncateFile("assets/textures/wood_texture.dds", 100), kShortRun, 1, Stream::Error,
     R"(^Unable to load DDS image file from path\[[^\]]*wood_texture\.dds\]$)", 1},
    {"GarbageTexture", replaceFile("assets/textures/texture_win.dds", garbage()), kShortRun, 1, Stream::Error,
     R"(^Unable to load DDS image file from path\[[^\]]*texture_win\.dds\]$)", 1},
    {"MissingFont", removeFile("assets/fonts/spritefont.dds"), kShortRun, 1, Stream::Error,
     R"(^Could not find texture file: assets/fonts/spritefont\.dds$)", 1},
    {"GarbageFont", replaceFile("assets/fonts/spritefont.dds", garbage()), kShortRun, 1, Stream::Error,
     R"(^Unable to load DDS image file from path\[[^\]]*spritefont\.dds\]$)", 1},
    {"MissingModel", removeFile("assets/models/Footballer_rigged.obj"), kShortRun, 1, Stream::Error,
     R"(Footballer_rigged\.obj)", 1},
    {"ModelWithFacesOfUndefinedVertices", replaceFile("assets/models/facemask.obj", "f 1 2 3\nf 4 5 6\n"), kShortRun, 1,
     Stream::Error, R"(.)", 1},
    {"MissingShader", removeFile("assets/shaders/powerup.vert"), kShortRun, 1, Stream::Error,
     R"(^Could not find shader file: assets/shaders/powerup\.vert$)", 1},
    {"ShaderThatDoesNotCompile", replaceFile("assets/shaders/texture.frag", "#version 450\nvoid main() { oops }\n"),
     kShortRun, 1, Stream::Error,
     R"(^Failed to create graphics pipeline\. Check console output if there were any problems with shader compilation!$)",
     1},
    // Compiles, but reads a uniform block the pipeline's descriptor layout does not have.
    {"ShaderReadingABindingItsLayoutLacks",
     replaceFile("assets/shaders/texture.frag",
                 "#version 450\nlayout(set = 0, binding = 7) uniform Tint { vec4 color; } tint;\n"
                 "layout(location = 0) out vec4 fragColor;\nvoid main() { fragColor = tint.color; }\n"),
     kShortRun, 1, Stream::Error,
     R"(^Failed to create graphics pipeline\. Check console output if there were any problems with shader compilation!$)",
     1},
    {"MissingTacklerScript", removeFile("scripts/enemy_control.lua"), kShortRun, 0, Stream::Error,
     R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: )", kTacklerCount},
    {"GarbageTacklerScript", replaceFile("scripts/enemy_control.lua", garbage()), kShortRun, 0, Stream::Error,
     R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: )", kTacklerCount},
    {"WindowSettingsThatAreAFifo", replaceByFifo("assets/settings/window.ini"), kShortRun, 0, Stream::Output,
     R"(^Frames: 3, )", 1},
    {"WindowSettingsLinkedToDevZero", replaceByLink("assets/settings/window.ini", "/dev/zero"), kShortRun, 0,
     Stream::Output,
     R"(^ERROR: Failed to load 'assets/settings/window\.ini': it is a character device, not a regular file\. Using )"
     R"(default values instead\.$)",
     1},
    {"WindowSettingsOnTheNullDevice", [](const ProjectCopy&) {}, {"--frames=3", "--window-settings=/dev/null"}, 0,
     Stream::Output, R"(^Frames: 3, )", 1},
    {"WindowSettingsWithATitleLongerThanALine",
     replaceFile("assets/settings/window.ini", "[window]\ntitle = " + std::string(300, 't') + "width = 321\n"),
     kShortRun, 0, Stream::Output,
     overlongLineWarning(), 1},
    {"TextureThatIsAFifo", replaceByFifo("assets/textures/wood_texture.dds"), kShortRun, 1, Stream::Error,
     R"(^Unable to load [^\[]*\[[^\]]*wood_texture\.dds\]: it is a pipe or FIFO, not a regular file\.?$)", 1},
    {"ModelLinkedToDevZero", replaceByLink("assets/models/facemask.obj", "/dev/zero"), kShortRun, 1, Stream::Error,
     R"(^Cannot load the OBJ file \[[^\]]*facemask\.obj\]: it is a character device, not a regular file$)", 1},
    {"ModelWhoseMaterialLibraryIsDevZero", prependToFile("assets/models/facemask.obj", "mtllib /dev/zero\n"),
     kShortRun, 0, Stream::Output, R"(^Frames: 3, )", 1},
    {"ShaderLinkedToDevZero", replaceByLink("assets/shaders/texture.frag", "/dev/zero"), kShortRun, 1, Stream::Error,
     R"(^Unable to load file\[[^\]]*texture\.frag\]: it is a character device, not a regular file\.$)", 1},
    {"TacklerScriptThatIsAFifo", replaceByFifo(kTacklerScript), kShortRun, 0, Stream::Error,
     R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: lua: error: cannot open )"
     R"(\.\./\.\./scripts/enemy_control\.lua: it is a pipe or FIFO, not a regular file$)",
     kTacklerCount},
    {"NegativeWindowWidth", replaceFile("assets/settings/window.ini", "[window]\nwidth = -640\nheight = 480\n"),
     kShortRun, 1, Stream::Error, R"(^No GLFW window created\.$)", 1},
    {"NegativeWindowHeight", replaceFile("assets/settings/window.ini", "[window]\nwidth = 640\nheight = -1\n"),
     kShortRun, 1, Stream::Error, R"(^No GLFW window created\.$)", 1},
    {"ZeroWindowWidth", replaceFile("assets/settings/window.ini", "[window]\nwidth = 0\n"), kShortRun, 1,
     Stream::Error, R"(^No GLFW window created\.$)", 1},
    {"WindowSmallerThanTheSwapchainMinimum", replaceFile("assets/settings/window.ini", "[window]\nwidth = 100\n"),
     kShortRun, 1, Stream::Error,
     R"(^VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent are too small \(less than 128\)$)",
     1},
    {"WindowWiderThanTheDevicesImages", replaceFile("assets/settings/window.ini", "[window]\nwidth = 100000\n"),
     kShortRun, 1, Stream::Error,
     R"(^The window size 100000 x 800 set in assets/settings/window\.ini is larger than this device's images can be \(at most [0-9]+ x [0-9]+\)\.$)",
     1},
    {"WindowTallerThanTheDevicesImages", replaceFile("assets/settings/window.ini", "[window]\nheight = 65535\n"),
     kShortRun, 1, Stream::Error, R"(^The window size 800 x 65535 set in assets/settings/window\.ini is larger )", 1},
    {"WindowSettingsFromTheCommandLineTooLarge",
     replaceFile("assets/settings/large_window.ini", "[window]\nwidth = 100000\n"),
     {"--frames=3", "--window-settings=assets/settings/large_window.ini"}, 1, Stream::Error,
     R"(^The window size 100000 x 800 set in assets/settings/large_window\.ini is larger )", 1},
    {"TextureWiderThanTheDevicesImages", writeBytes("assets/textures/wood_texture.dds", wideDdsFile()), kShortRun, 1,
     Stream::Error,
     R"(^The texture '[^']*wood_texture\.dds' is 65535 x 4 texels, larger than this device's images can be \(at most [0-9]+ x [0-9]+\)\.$)",
     1},
    {"FieldOfViewZero", replaceFile("assets/settings/camera_front.ini", "[camera]\nfov = 0\n"), kShortRun, 0,
     Stream::Output, cameraWarning("fov = 0", "\\(0, 180\\)", "60"), 1},
    {"FieldOfViewHalfATurn", replaceFile("assets/settings/camera_front.ini", "[camera]\nfov = 180\n"), kShortRun, 0,
     Stream::Output, cameraWarning("fov = 180", "\\(0, 180\\)", "60"), 1},
    {"FieldOfViewNegative", replaceFile("assets/settings/camera_front.ini", "[camera]\nfov = -45\n"), kShortRun, 0,
     Stream::Output, cameraWarning("fov = -45", "\\(0, 180\\)", "60"), 1},
    {"FieldOfViewNotANumber", replaceFile("assets/settings/camera_front.ini", "[camera]\nfov = nan\n"), kShortRun, 0,
     Stream::Output, cameraWarning("fov = nan", "\\(0, 180\\)", "60"), 1},
    {"NearZero", replaceFile("assets/settings/camera_front.ini", "[camera]\nnear = 0\n"), kShortRun, 0,
     Stream::Output, cameraWarning("near = 0", "\\(0, far\\)", "0.1"), 1},
    {"NearBeyondFar", replaceFile("assets/settings/camera_front.ini", "[camera]\nnear = 150\nfar = 100\n"), kShortRun,
     0, Stream::Output, cameraWarning("near = 150", "\\(0, 100\\)", "0.1"), 1},
    {"FarBelowTheDefaultNear", replaceFile("assets/settings/camera_front.ini", "[camera]\nfar = 0.05\n"), kShortRun, 0,
     Stream::Output, cameraWarning("far = 0.05", "\\(0.1, infinity\\)", "100"), 1},
    {"GarbageSound", replaceFile("assets/sounds/tackle.wav", garbage()), kShortRun, 0, Stream::Output,
     soundWarning("assets/sounds/tackle.wav", "it is not a RIFF WAVE file"), 1},
    {"TruncatedSound", truncateFile("assets/sounds/crowd.wav", 1000), kShortRun, 0, Stream::Output,
     soundWarning("assets/sounds/crowd.wav", "a chunk runs past the end of the file"), 1},
    {"MissingSound", removeFile("assets/sounds/footsteps.wav"), kShortRun, 0, Stream::Output,
     soundWarning("assets/sounds/footsteps.wav", "it was not found"), 1},
    {"MissingAudioSettings", removeFile("assets/settings/audio.ini"), kShortRun, 0, Stream::Output,
     R"(^ERROR: Failed to load 'assets/settings/audio\.ini'\. Using default values instead\.$)", 1},
    {"AudioVolumeAboveOne", replaceFile("assets/settings/audio.ini", "[audio]\nvolume = 1.5\n"), kShortRun, 0,
     Stream::Output,
     R"(^WARNING: \[audio\] volume = 1\.5 is outside the accepted range \[0, 1\]; the default 0\.8 is used instead)", 1},
    {"TacklerScriptWhoseInitFails",
     replaceFile("scripts/enemy_control.lua", "function Init_enemy(x, z)\n    error('no place for ' .. x)\nend\n"),
     kShortRun, 1, Stream::Error, R"(no place for )", 1},
    {"TacklerScriptThatNeverEndsItsTopLevel", replaceFile(kTacklerScript, "while true do end\n"), kShortRun, 0,
     Stream::Error, R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: .*the script ran for more than 3 ms )"
     "of processor time in one call$", kTacklerCount},
    {"TacklerScriptThatHoardsAtItsTopLevel", replaceFile(kTacklerScript, "hoard = {}\n" + kHoardingLoop + "\n"),
     kShortRun, 0, Stream::Error,
     kTopLevelHoardMessage.c_str(), kTacklerCount},
    {"PrecompiledTacklerScript", replaceFile(kTacklerScript, "\x1bLuaT" + garbage()), kShortRun, 0, Stream::Error,
     R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: .*attempt to load a binary chunk \(mode is 't'\)$)",
     kTacklerCount},
    {"TacklerScriptWhoseInitNeverReturns",
     replaceFile(kTacklerScript, "function Init_enemy()\n    while true do end\nend\n"), kShortRun, 1, Stream::Error,
     R"(^lua: error: .*enemy_control\.lua:2: the script ran for more than 3 ms of processor time)", 1},
    {"TacklerScriptWhoseUpdateNeverReturns",
     replaceFile(kTacklerScript, "function Update_enemy()\n    while true do end\nend\n"), kShortRun, 0, Stream::Error,
     R"(^Enemy Lua Update Error: lua: error: .*enemy_control\.lua:2: the script ran for more than 3 ms of )"
     "processor time", 3 * kTacklerCount},
    {"TacklerScriptWhoseUpdateHoards",
     replaceFile(kTacklerScript, "hoard = {}\nfunction Update_enemy()\n    " + kHoardingLoop + "\nend\n"), kShortRun, 0,
     Stream::Error, kUpdateHoardMessage.c_str(), 3 * kTacklerCount},
};

// The case's name stands for it in test listings and failure messages.
void PrintTo(const BadInputCase& c, std::ostream* stream) { *stream << c.name; }

// The fixture holds no state; it only ties the table's entries to the test. Everything a case
// needs is created in the test body.
class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, EndsWithItsStatusAndMessageAndNeverCrashes) {
    const BadInputCase& c = GetParam();
    // Each case gets its own copy, so damage done for one cannot reach another. It is declared
    // before the game process and is therefore destroyed after it.
    ProjectCopy tree;
    c.breakTree(tree);
    GameProcess game(tree.executable(), c.arguments);
    // A game stuck on a FIFO, an endless device or an endless script would not finish, and shows
    // here as an empty result instead of blocking the suite.
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    // This has to stop the test, since the lines below read through the optional.
    ASSERT_TRUE(status.has_value()) << "still running\n" << game.standardOutput();
    const std::string out = game.standardOutput();
    const std::string err = game.standardError();
    // A signal means a crash, which must not be judged by its exit code, so this is settled before
    // the code is compared.
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal << "\n" << err;
    EXPECT_EQ(status->code, c.exitCode) << err;

    const std::regex message(c.message);
    // Only the stream named by the entry is searched, so a message that appears on the other one
    // does not count.
    std::istringstream lines(c.stream == Stream::Output ? out : err);
    int matching = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline removes the line end, so ^ and $ in a pattern stand for the two ends of one
        // line. A line adds 1 however often the pattern occurs in it.
        matching += std::regex_search(line, message) ? 1 : 0;
    }
    // The count must be exact, so a warning printed twice fails as well as a missing one. With the
    // pattern "." of the undefined-vertices case, this demands exactly one non-empty error line.
    EXPECT_EQ(matching, c.messageLines) << (c.stream == Stream::Output ? out : err);
    if (c.exitCode == 0) {
        // Here the pattern is applied to the whole output and not line by line, so the start of a
        // line has to be written as (^|\n).
        EXPECT_THAT(out, testing::ContainsRegex("(^|\n)Frames: 3, "));
    }
    // Both streams are checked in every case, including those that are meant to end with status 1.
    EXPECT_THAT(problemLines(out, err), testing::IsEmpty());
}

// The lambda turns the entry's name into the test's suffix, as in
// Files/BadInput.EndsWithItsStatusAndMessageAndNeverCrashes/MissingFont, so one case can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Files, BadInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadInputCase>& testCase) { return testCase.param.name; });
}  // namespace
