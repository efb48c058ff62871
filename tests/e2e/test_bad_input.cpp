// Broken input files given to the real game in a private project tree: a file the game can do without
// gives a message and the run goes on; a file it needs ends the run with status 1 and its message.
// Neither may end in a crash, a validation message or a sanitizer report.
#include "e2e/game_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {
namespace fs = std::filesystem;

enum class Stream { Output, Error };

struct BadInputCase {
    const char* name;
    std::function<void(const ProjectCopy&)> breakTree;
    std::vector<std::string> arguments;
    int exitCode;
    Stream stream;       // where the message shows
    const char* message;  // a regular expression that one line of that stream must contain
    int messageLines;    // how many lines must contain it
};

std::string garbage() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
    }
    return bytes;
}

std::function<void(const ProjectCopy&)> removeFile(const std::string& relativePath) {
    return [relativePath](const ProjectCopy& tree) { fs::remove(tree.root() / relativePath); };
}

std::function<void(const ProjectCopy&)> replaceFile(const std::string& relativePath, const std::string& text) {
    return [relativePath, text](const ProjectCopy& tree) { tree.writeFile(relativePath, text); };
}

// Keeps the first bytes of the file, as an interrupted copy would.
std::function<void(const ProjectCopy&)> truncateFile(const std::string& relativePath, std::uintmax_t size) {
    return [relativePath, size](const ProjectCopy& tree) { fs::resize_file(tree.root() / relativePath, size); };
}

const std::vector<std::string> kShortRun = {"--frames=3"};

const char* const kDefaultsMessage = R"(^ERROR: Failed to load 'assets/settings/window\.ini'\. Using default values instead\.$)";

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
    {"MissingTacklerScript", removeFile("scripts/enemy_control.lua"), kShortRun, 0, Stream::Error,
     R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: )", kTacklerCount},
    {"GarbageTacklerScript", replaceFile("scripts/enemy_control.lua", garbage()), kShortRun, 0, Stream::Error,
     R"(^Lua Error loading \.\./\.\./scripts/enemy_control\.lua: )", kTacklerCount},
    {"TacklerScriptWhoseInitFails",
     replaceFile("scripts/enemy_control.lua", "function Init_enemy(x, z)\n    error('no place for ' .. x)\nend\n"),
     kShortRun, 1, Stream::Error, R"(no place for )", 1},
};

// The case's name stands for it in test listings and failure messages.
void PrintTo(const BadInputCase& c, std::ostream* stream) { *stream << c.name; }

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, EndsWithItsStatusAndMessageAndNeverCrashes) {
    const BadInputCase& c = GetParam();
    ProjectCopy tree;
    c.breakTree(tree);
    GameProcess game(tree.executable(), c.arguments);
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running\n" << game.standardOutput();
    const std::string out = game.standardOutput();
    const std::string err = game.standardError();
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal << "\n" << err;
    EXPECT_EQ(status->code, c.exitCode) << err;

    const std::regex message(c.message);
    std::istringstream lines(c.stream == Stream::Output ? out : err);
    int matching = 0;
    for (std::string line; std::getline(lines, line);) {
        matching += std::regex_search(line, message) ? 1 : 0;
    }
    EXPECT_EQ(matching, c.messageLines) << (c.stream == Stream::Output ? out : err);
    if (c.exitCode == 0) {
        EXPECT_THAT(out, testing::ContainsRegex("(^|\n)Frames: 3, "));
    }
    EXPECT_THAT(problemLines(out, err), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadInputCase>& testCase) { return testCase.param.name; });
}  // namespace
