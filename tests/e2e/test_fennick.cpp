// The built game, started as a separate process in its own folder on the suite's private X server.
#include "e2e/game_process.h"
#include "support/log_lines.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::StartsWith;

// These tests start the built game as a child process and judge it by its exit status and its two
// output streams. Most go through runFennick, which waits, stops the process and gathers
// everything into one plain result that the assertions then read. Tests that remove or duplicate
// assets do so in a project tree of their own. The validation layer test drives GameProcess
// directly, because it has to add an environment variable that runFennick does not pass on.
struct ProcessResult {
    bool finished = false;  // false: killed after the time limit
    int exitStatus = -1;    // -1 when the process did not exit normally
    std::string standardOutput;
    std::string standardError;
};

// Runs the game with the arguments, working directory = its own folder unless given, killed after timeLimit.
ProcessResult runFennick(const fs::path& executable, const std::vector<std::string>& arguments,
                         std::chrono::seconds timeLimit, const fs::path& workingDirectory = {}) {
    GameProcess game(executable, arguments, {}, workingDirectory);
    const std::optional<ExitStatus> status = game.waitForExit(timeLimit);
    // Comes before the output is read, so that a game which overran its limit is no longer writing
    // while its text is collected.
    game.stop();
    ProcessResult result;
    result.finished = status.has_value();
    // After a signal, finished is true but exitStatus stays -1, so a comparison with 0, 1 or 2
    // fails. After a timeout both fields keep their failing defaults.
    if (status && status->exited) {
        result.exitStatus = status->code;
    }
    result.standardOutput = game.standardOutput();
    result.standardError = game.standardError();
    return result;
}

// Runs the executable from the build and leaves the working directory at its default.
ProcessResult runFennick(const std::vector<std::string>& arguments, std::chrono::seconds timeLimit) {
    return runFennick(FENNICK_EXECUTABLE, arguments, timeLimit);
}

// Counts lines and not occurrences: for the part "x", the text "x\nx x\n" gives 2.
int countLinesContaining(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

int countLinesStartingWith(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match at the very start only, so this is a
        // prefix test that does not scan the rest of the line.
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Fennick, ThirtyFrameRunStartsTheGameAndShutsDownCleanly) {
    const ProcessResult run = runFennick({"--frames=30"}, std::chrono::seconds(400));
    ASSERT_TRUE(run.finished) << "still running after the time limit\n" << run.standardOutput;
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string& out = run.standardOutput;
    EXPECT_THAT(out, ContainsRegex("(^|\n)" + literalLogLine("LOG", ":::::: WELCOME TO Fennick ::::::", "Main") + "\n"));
    // One line is expected for each of the 40 tacklers, and the same number of "cwd: " lines
    // below.
    EXPECT_EQ(countLinesContaining(out, "Creating enemy at position: "), 40);
    EXPECT_EQ(countLinesStartingWith(out, "cwd: "), 40);
    EXPECT_THAT(out, ContainsRegex("\nFrames: 30, mean [0-9.]+ ms, median [0-9.]+ ms, 99th percentile [0-9.]+ ms, "
                                   "max [0-9.]+ ms, waiting for the swapchain image [0-9.]+ %\n"));
    // A missing settings file is replaced by defaults and leaves the exit status at 0, so it has
    // to be looked for in the text.
    EXPECT_THAT(out, testing::Not(HasSubstr("Failed to load")));
    EXPECT_THAT(problemLines(out, run.standardError), testing::IsEmpty());
}

// Every other end-to-end check of validation messages rests on the layer being loaded into the game,
// with the synchronization checks that CTest asks for.
// Started from a folder outside its tree, the game finds the models and the tackler script through the tree, as
// it finds every other asset.
TEST(Fennick, FromAFolderOutsideItsTreeTheModelsAndTheScriptAreFound) {
    const ProjectCopy copy;
    const TemporaryFolder elsewhere{"fennick-e2e-elsewhere-"};
    const ProcessResult run =
        runFennick(copy.executable(), {"--frames=2"}, std::chrono::seconds(300), elsewhere.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_THAT(run.standardOutput, ContainsRegex("\nFrames: 2, "));
    // Confirms that the game really ran in the outside folder. Without this the test could pass
    // from the usual folder and prove nothing about the search through the tree.
    EXPECT_THAT(run.standardOutput, HasSubstr("cwd: )\"" + elsewhere.path().string() + "\""));
    // A script that fails to load does not change the exit status, so the error stream is what
    // tells.
    EXPECT_THAT(run.standardError, testing::Not(HasSubstr("Lua Error loading")));
}

TEST(Fennick, AModelMissingEverywhereStillEndsTheRunWithItsWorkingDirectoryPath) {
    const ProjectCopy copy;
    // Removed from the copy only, so the built game's own assets stay complete for the other
    // tests.
    fs::remove(copy.root() / "assets/models/Footballer_rigged.obj");
    const TemporaryFolder elsewhere{"fennick-e2e-elsewhere-"};
    const ProcessResult run =
        runFennick(copy.executable(), {"--frames=2"}, std::chrono::seconds(300), elsewhere.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_THAT(run.standardError, HasSubstr("../../assets/models/Footballer_rigged.obj"));
}

TEST(Fennick, TheGameRunsWithTheValidationLayerAndItsSynchronizationChecks) {
    // Started by hand without this variable, the test stops here instead of going on without the
    // checks it is about.
    ASSERT_THAT(std::getenv("VK_LAYER_ENABLES"), testing::NotNull());
    EXPECT_THAT(std::getenv("VK_LAYER_ENABLES"),
                HasSubstr("VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT"));
    // This setting makes the Vulkan loader report the layers it inserts, which is the line
    // searched for below.
    GameProcess game(FENNICK_EXECUTABLE, {"--frames=1"}, {"VK_LOADER_DEBUG=layer"});
    const std::optional<ExitStatus> status = game.waitForExit(std::chrono::minutes(5));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
    // The streams are joined so that it does not matter which one the loader writes to.
    EXPECT_THAT(game.standardOutput() + game.standardError(),
                ContainsRegex("Insert instance layer \"VK_LAYER_KHRONOS_validation\""));
}

// A wrong command line ends with status 2, apart from the status 1 of a run that fails later; help
// and version requests end with 0.
TEST(Fennick, CommandLineAloneDecidesTheseRuns) {
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* outputStart;
        const char* errorLine;  // the line before the hint to --help
    } cases[] = {
        {{"--frames=abc"}, 2, "", "fennick: invalid argument 'abc' for '--frames': a whole number of at least 1 is needed\n"},
        {{"--no-such-option"}, 2, "", "fennick: unrecognized option '--no-such-option'\n"},
        {{"--seed=-1"}, 2, "", "fennick: invalid argument '-1' for '--seed': a whole number from 0 to 4294967295 is needed\n"},
        {{"--help"}, 0, "Usage: ", ""},
        {{"-h"}, 0, "Usage: ", ""},
        {{"--version"}, 0, "Fennick ", ""},
    };
    for (const auto& c : cases) {
        const std::string what = testing::PrintToString(c.arguments);
        // Thirty seconds suffice where the other runs get minutes, because these are expected to
        // end without playing a frame.
        const ProcessResult run = runFennick(c.arguments, std::chrono::seconds(30));
        ASSERT_TRUE(run.finished) << what;
        EXPECT_EQ(run.exitStatus, c.exitStatus) << what;
        // An empty outputStart matches any text, so the cases with status 2 need the separate
        // check for empty output.
        EXPECT_THAT(run.standardOutput, StartsWith(c.outputStart)) << what;
        if (c.exitStatus == 2) {
            EXPECT_THAT(run.standardOutput, testing::IsEmpty()) << what;
            // The whole error stream is compared, so any extra line fails the case.
            EXPECT_EQ(run.standardError, c.errorLine + std::string("Try 'fennick --help' for more information.\n"))
                << what;
        } else {
            EXPECT_THAT(run.standardError, testing::IsEmpty()) << what;
        }
    }
}

// The placement lines of a run, in the order they were written.
std::vector<std::string> placementLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (line.find("Creating enemy at position: ") != std::string::npos) {
            // Whole lines are kept in order, so comparing two lists compares the sequence of
            // placements too.
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(Fennick, SameSeedGivesTwoRunsTheSameFortyPlacementLines) {
    std::vector<std::vector<std::string>> placements;
    // Results 0 and 1 share a seed and must agree; result 2 has another seed and must differ,
    // which shows that the seed has an effect.
    for (const char* seed : {"--seed=31", "--seed=31", "--seed=32"}) {
        const ProcessResult run = runFennick({seed, "--frames=1"}, std::chrono::seconds(400));
        ASSERT_TRUE(run.finished) << seed;
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        placements.push_back(placementLines(run.standardOutput));
        // Without the count, two runs that placed nothing would compare as equal.
        ASSERT_EQ(placements.back().size(), 40u) << seed;
    }
    EXPECT_EQ(placements[0], placements[1]);
    EXPECT_NE(placements[0], placements[2]);
}

// A copy of the game in a project tree of its own, with one settings file present twice.
TEST(Fennick, TwoCopiesOfASettingsFileEndTheRunWithStatusOne) {
    const ProjectTree tree("fennick-e2e-tree-");
    // Writes the same relative path twice: under the tree's root and under build/bin.
    for (const char* folder : {"", "build/bin/"}) {
        tree.write(std::string(folder) + "assets/settings/window.ini", "[window]\nwidth = 640\n");
    }
    fs::copy_file(FENNICK_EXECUTABLE, tree.binFolder() / "fennick");

    // No frame count is given, as the game is expected to stop by itself at the duplicate.
    const ProcessResult run = runFennick(tree.binFolder() / "fennick", {}, std::chrono::seconds(60));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "Remove all duplicates to fix this!\n");
    // The five log lines must follow each other directly, and the closing $ allows nothing after
    // them. There is no anchor at the front, so earlier output is accepted.
    EXPECT_THAT(run.standardOutput,
                ContainsRegex(
                    logLinePattern("WARNING", "Ambiguous asset file path: 'assets/settings/window\\.ini'", "PathUtils") +
                    "\n" + logLinePattern("WARNING", "Found this path at multiple locations[^\n]*", "PathUtils") + "\n" +
                    logLinePattern("LOG", "  - [^\n]*/build/bin/assets/settings/window\\.ini", "PathUtils") + "\n" +
                    logLinePattern("LOG", "  - [^\n]*/assets/settings/window\\.ini", "PathUtils") + "\n" +
                    literalLogLine("ERROR", "Remove all duplicates to fix this!", "PathUtils") + "\n$"));
}
}  // namespace
