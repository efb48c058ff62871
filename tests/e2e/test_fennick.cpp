// The built game, started as a separate process in its own folder on the suite's private X server.
#include "e2e/game_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::StartsWith;

struct ProcessResult {
    bool finished = false;  // false: killed after the time limit
    int exitStatus = -1;    // -1 when the process did not exit normally
    std::string standardOutput;
    std::string standardError;
};

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the game with the arguments, working directory = its own folder, killed after timeLimit.
ProcessResult runFennick(const fs::path& executable, const std::vector<std::string>& arguments,
                         std::chrono::seconds timeLimit) {
    char pattern[] = "/tmp/fennick-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "no folder for the output files";
        return {};
    }
    const fs::path outputFolder = pattern;
    const fs::path outPath = outputFolder / "stdout.txt";
    const fs::path errPath = outputFolder / "stderr.txt";
    std::vector<std::string> argvStrings = {executable.string()};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argvStrings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(executable.parent_path().c_str()) != 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(err, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProcessResult result;
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int status = 0;
    while (true) {
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            result.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (result.finished && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    result.standardOutput = readFile(outPath);
    result.standardError = readFile(errPath);
    fs::remove_all(outputFolder);
    return result;
}

ProcessResult runFennick(const std::vector<std::string>& arguments, std::chrono::seconds timeLimit) {
    return runFennick(FENNICK_EXECUTABLE, arguments, timeLimit);
}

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
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Fennick, ThirtyFrameRunStartsTheGameAndShutsDownCleanly) {
    const ProcessResult run = runFennick({"--frames=30"}, std::chrono::seconds(400));
    ASSERT_TRUE(run.finished) << "still running after the time limit\n" << run.standardOutput;
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string& out = run.standardOutput;
    EXPECT_THAT(out, ContainsRegex("(^|\n)LOG:     :::::: WELCOME TO Fennick :::::: \\(in Main at line #[0-9]+\\)\n"));
    EXPECT_EQ(countLinesContaining(out, "Creating enemy at position: "), 40);
    EXPECT_EQ(countLinesStartingWith(out, "cwd: "), 40);
    EXPECT_THAT(out, ContainsRegex("\nFrames: 30, mean [0-9.]+ ms, median [0-9.]+ ms, 99th percentile [0-9.]+ ms, "
                                   "max [0-9.]+ ms, waiting for the swapchain image [0-9.]+ %\n"));
    EXPECT_THAT(out, testing::Not(HasSubstr("Failed to load")));
    EXPECT_THAT(problemLines(out, run.standardError), testing::IsEmpty());
}

// Every other end-to-end check of validation messages rests on the layer being loaded into the game,
// with the synchronization checks that CTest asks for.
TEST(Fennick, TheGameRunsWithTheValidationLayerAndItsSynchronizationChecks) {
    ASSERT_THAT(std::getenv("VK_LAYER_ENABLES"), testing::NotNull());
    EXPECT_THAT(std::getenv("VK_LAYER_ENABLES"),
                HasSubstr("VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT"));
    GameProcess game(FENNICK_EXECUTABLE, {"--frames=1"}, {"VK_LOADER_DEBUG=layer"});
    const std::optional<ExitStatus> status = game.waitForExit(std::chrono::minutes(5));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
    EXPECT_THAT(game.standardOutput() + game.standardError(),
                ContainsRegex("Insert instance layer \"VK_LAYER_KHRONOS_validation\""));
}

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
        const ProcessResult run = runFennick(c.arguments, std::chrono::seconds(30));
        ASSERT_TRUE(run.finished) << what;
        EXPECT_EQ(run.exitStatus, c.exitStatus) << what;
        EXPECT_THAT(run.standardOutput, StartsWith(c.outputStart)) << what;
        if (c.exitStatus == 2) {
            EXPECT_THAT(run.standardOutput, testing::IsEmpty()) << what;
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
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(Fennick, SameSeedGivesTwoRunsTheSameFortyPlacementLines) {
    std::vector<std::vector<std::string>> placements;
    for (const char* seed : {"--seed=31", "--seed=31", "--seed=32"}) {
        const ProcessResult run = runFennick({seed, "--frames=1"}, std::chrono::seconds(400));
        ASSERT_TRUE(run.finished) << seed;
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        placements.push_back(placementLines(run.standardOutput));
        ASSERT_EQ(placements.back().size(), 40u) << seed;
    }
    EXPECT_EQ(placements[0], placements[1]);
    EXPECT_NE(placements[0], placements[2]);
}

// A copy of the game in a project tree of its own, with one settings file present twice.
TEST(Fennick, TwoCopiesOfASettingsFileEndTheRunWithStatusOne) {
    char pattern[] = "/tmp/fennick-e2e-tree-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path binFolder = root / "build" / "bin";
    fs::create_directories(binFolder);
    std::ofstream(root / "CMakeLists.txt") << "project(copy)\n";
    for (const fs::path& folder : {root, binFolder}) {
        fs::create_directories(folder / "assets" / "settings");
        std::ofstream(folder / "assets" / "settings" / "window.ini") << "[window]\nwidth = 640\n";
    }
    fs::copy_file(FENNICK_EXECUTABLE, binFolder / "fennick");

    const ProcessResult run = runFennick(binFolder / "fennick", {}, std::chrono::seconds(60));
    fs::remove_all(root);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "Remove all duplicates to fix this!\n");
    EXPECT_THAT(run.standardOutput,
                ContainsRegex("WARNING: Ambiguous asset file path: 'assets/settings/window\\.ini'[^\n]*\n"
                              "WARNING: Found this path at multiple locations[^\n]*\n"
                              "LOG:       - [^\n]*/build/bin/assets/settings/window\\.ini \\(in PathUtils[^\n]*\n"
                              "LOG:       - [^\n]*/assets/settings/window\\.ini \\(in PathUtils[^\n]*\n"
                              "ERROR:   Remove all duplicates to fix this! \\(in PathUtils at line #[0-9]+\\)\n$"));
}
}  // namespace
