// The real game with odd standard streams and stop signals: a closed standard output, a reader that leaves
// after one line, a full disk, and SIGINT, SIGTERM and SIGHUP during a run, which must end through the
// shutdown with its statistics and status 128 + the signal's number.
#include "e2e/game_session.h"
#include "support/child_process.h"
#include "support/log_lines.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

namespace {
namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

const char* const kStatisticsFailure = "The frame statistics could not be written to standard output.";

// The game of tree with its standard output as the options say and its standard error in errorFile.
ChildProcess startGame(const ProjectCopy& tree, ChildOptions options, const fs::path& errorFile) {
    options.command.insert(options.command.begin(), tree.executable().string());
    options.workingDirectory = tree.executable().parent_path();
    options.errorFile = errorFile;
    return ChildProcess(options);
}

// Started with standard output closed, the game's prints go nowhere; they must not reach the X connection,
// which would take the free descriptor 1 and hang the game.
TEST(StandardStreams, WithStandardOutputClosedAScriptThatPrintsRunsToTheEnd) {
    const ProjectCopy tree;
    tree.writeFile("scripts/enemy_control.lua", "print('top level')\n" + shippedScriptReportingTheRunner());
    const TemporaryFolder output{"fennick-e2e-closed-"};
    ChildOptions options;
    options.command = {"--frames=3"};
    options.closeOutput = true;
    ChildProcess game = startGame(tree, options, output / "stderr.txt");
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited && status->code == 0) << readFile(output / "stderr.txt");
    EXPECT_THAT(problemLines("", readFile(output / "stderr.txt")), testing::IsEmpty());
}

// As `fennick | head -1`: the reader goes after the first line; the game is not killed by SIGPIPE, runs its
// frames and reports on standard error that the statistics it was asked for did not arrive.
TEST(StandardStreams, AReaderThatLeavesAfterOneLineOnlyEndsTheOutput) {
    const ProjectCopy tree;
    const TemporaryFolder output{"fennick-e2e-pipe-"};
    ChildOptions options;
    options.command = {"--frames=3"};
    options.outputToPipe = true;
    ChildProcess game = startGame(tree, options, output / "stderr.txt");
    char byte = 0;
    while (read(game.outputPipe(), &byte, 1) == 1 && byte != '\n') {
    }
    game.closeOutputPipe();
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal;
    EXPECT_EQ(status->code, 1);
    EXPECT_THAT(readFile(output / "stderr.txt"), HasSubstr(std::string(kStatisticsFailure) + "\n"));
}

TEST(StandardStreams, StatisticsThatCannotBeWrittenEndTheRunWithStatusOne) {
    const ProjectCopy tree;
    const TemporaryFolder output{"fennick-e2e-full-"};
    ChildOptions options;
    options.command = {"--frames=3"};
    options.outputFile = "/dev/full";
    ChildProcess game = startGame(tree, options, output / "stderr.txt");
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited && status->code == 1) << readFile(output / "stderr.txt");
    EXPECT_THAT(readFile(output / "stderr.txt"), HasSubstr(kStatisticsFailure));
}

// Settings handed over by the shell's process substitution are a pipe found through /dev/fd; its text is read:
// a width below the swapchain's minimum ends the run, which only the pipe's text can ask for.
TEST(StandardStreams, SettingsFromAProcessSubstitutionAreRead) {
    const ProjectCopy tree;
    GameProcess game("/bin/bash",
                     {"-c", "exec \"$0\" --frames=3 --window-settings=<(printf '[window]\\nwidth = 100\\n')",
                      tree.executable().string()},
                     {}, tree.executable().parent_path());
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited && status->code == 1) << game.standardError();
    EXPECT_THAT(game.standardError(), HasSubstr("are too small (less than 128)"));
    EXPECT_THAT(game.standardOutput(), Not(HasSubstr("duplicates")));
    EXPECT_THAT(game.standardOutput(), Not(HasSubstr("Failed to load")));
}

struct StopSignalCase {
    const char* name;
    int signal;
    bool screenshot;
};

void PrintTo(const StopSignalCase& c, std::ostream* stream) { *stream << c.name; }

class StopSignal : public testing::TestWithParam<StopSignalCase> {};

// The temporary files a screenshot writer leaves when it is cut off.
std::vector<fs::path> leftTemporaryFiles(const fs::path& folder) {
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".ppm.") != std::string::npos) {
            left.push_back(entry.path());
        }
    }
    return left;
}

// The game is held with SIGSTOP while the signal is sent, so that it arrives in the middle of the first
// frame (its tacklers have reported), before that frame's picture and screenshot: deterministically during
// the run, never after its end.
void sendWhileHeld(pid_t pid, std::initializer_list<int> signals) {
    kill(pid, SIGSTOP);
    for (const int number : signals) {
        kill(pid, number);
    }
    kill(pid, SIGCONT);
}

// The tacklers report the runner, then spend a millisecond or two each, so that a frame goes on for a while
// after its first report: the test holds the game long before that frame's picture.
std::string scriptReportingTheRunnerSlowly() {
    return shippedScriptReportingTheRunner() +
           "local reportingUpdate = Update_enemy\n"
           "function Update_enemy(...)\n    reportingUpdate(...)\n    for i = 1, 100000 do end\nend\n";
}

// The frame in progress ends (with its screenshot in a screenshot run), the shutdown runs in full, the
// statistics are printed and the status is 128 + the signal's number; no temporary file is left.
TEST_P(StopSignal, EndsTheRunThroughItsShutdown) {
    const StopSignalCase& c = GetParam();
    const ProjectCopy tree;
    tree.writeFile("scripts/enemy_control.lua", scriptReportingTheRunnerSlowly());
    std::vector<std::string> arguments = {"--frames=100000"};
    if (c.screenshot) {
        arguments.push_back("--screenshot=shot");
    }
    GameProcess game(tree.executable(), arguments);
    ASSERT_TRUE(game.waitForOutputLines(runnerLine(), 1, kStartTimeout)) << game.standardOutput();
    sendWhileHeld(game.pid(), {c.signal});
    const std::optional<ExitStatus> status = game.waitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal;
    EXPECT_EQ(status->code, 128 + c.signal) << game.standardError();
    const std::string out = game.standardOutput();
    EXPECT_THAT(out, ContainsRegex("\nFrames: [1-9][0-9]*, mean "));
    EXPECT_THAT(out, ContainsRegex(logLinePattern("LOG", std::string("Received ") +
                                                                 (c.signal == SIGINT    ? "SIGINT"
                                                                  : c.signal == SIGTERM ? "SIGTERM"
                                                                                        : "SIGHUP") +
                                                                 ", shutting down",
                                                  "Main")));
    EXPECT_THAT(leftTemporaryFiles(tree.executable().parent_path()), testing::IsEmpty());
    if (c.screenshot) {
        EXPECT_EQ(fs::file_size(tree.executable().parent_path() / "shot.ppm"), 1920015u)
            << "the frame in progress ends with its screenshot";
    }
    EXPECT_THAT(problemLines(out, game.standardError()), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Runs, StopSignal,
                         testing::Values(StopSignalCase{"InterruptDuringFrames", SIGINT, false},
                                         StopSignalCase{"TerminateDuringFrames", SIGTERM, false},
                                         StopSignalCase{"HangUpDuringFrames", SIGHUP, false},
                                         StopSignalCase{"InterruptDuringAScreenshot", SIGINT, true},
                                         StopSignalCase{"TerminateDuringAScreenshot", SIGTERM, true},
                                         StopSignalCase{"HangUpDuringAScreenshot", SIGHUP, true}),
                         [](const testing::TestParamInfo<StopSignalCase>& testCase) { return testCase.param.name; });

// A second signal while the first is being answered ends the game at once: no statistics, no screenshot
// and no temporary file of one.
TEST(SecondStopSignal, EndsTheGameAtOnce) {
    const ProjectCopy tree;
    tree.writeFile("scripts/enemy_control.lua", scriptReportingTheRunnerSlowly());
    GameProcess game(tree.executable(), {"--frames=100000", "--screenshot=shot"});
    ASSERT_TRUE(game.waitForOutputLines(runnerLine(), 1, kStartTimeout)) << game.standardOutput();
    sendWhileHeld(game.pid(), {SIGINT, SIGTERM});
    const std::optional<ExitStatus> status = game.waitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal;
    // Both arrive together; whichever is answered second ends the process.
    EXPECT_THAT(status->code, testing::AnyOf(128 + SIGINT, 128 + SIGTERM));
    EXPECT_THAT(game.standardOutput(), Not(HasSubstr("\nFrames: ")));
    EXPECT_THAT(leftTemporaryFiles(tree.executable().parent_path()), testing::IsEmpty());
}
}  // namespace
