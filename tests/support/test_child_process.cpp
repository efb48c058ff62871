// The child processes of the end-to-end tests and benchmarks: status, environment, folders and output.
#include "support/child_process.h"

#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {
using testing::HasSubstr;

// Runs a script through sh, which is named without a folder and so has to be looked up on the
// search path.
ChildOptions shell(const std::string& script) {
    ChildOptions options;
    options.command = {"sh", "-c", script};
    options.searchPath = true;
    return options;
}

TEST(ChildProcess, ReportsTheExitCodeOrTheSignalThatEndedIt) {
    ChildProcess exits(shell("exit 3"));
    const ExitStatus exited = exits.waitForExit();
    EXPECT_TRUE(exited.exited);
    EXPECT_EQ(exited.code, 3);

    // $$ is the shell's own pid, so the shell itself dies by the signal and has no exit code to
    // report.
    ChildProcess killed(shell("kill -TERM $$"));
    const ExitStatus signalled = killed.waitForExit();
    EXPECT_FALSE(signalled.exited);
    EXPECT_EQ(signalled.signal, SIGTERM);
}

// The game's runs depend on this: an entry given for the run wins over the inherited one, and of two
// entries for one name the later wins.
TEST(ChildProcess, EntriesOfItsOwnReplaceTheInheritedOnesAndTheLastEntryWins) {
    // Set in the test process itself, so the child would inherit this value if its own entries did
    // not replace it.
    setenv("FENNICK_PROBE", "inherited", 1);
    const TemporaryFolder folder("fennick-child-");
    // grep prints each matching line, so a leftover duplicate entry would show up as a second line
    // and fail the comparison.
    ChildOptions options = shell("env | grep '^FENNICK_PROBE='");
    options.environment = {"FENNICK_PROBE=first", "FENNICK_PROBE=second"};
    options.outputFile = folder / "out.txt";
    // Waiting for the exit ensures that the output file is complete before it is read.
    ChildProcess(options).waitForExit();
    unsetenv("FENNICK_PROBE");
    EXPECT_EQ(readFile(folder / "out.txt"), "FENNICK_PROBE=second\n");
}

TEST(ChildProcess, RunsInItsWorkingDirectoryWithItsOutputAndErrorInFiles) {
    const TemporaryFolder folder("fennick-child-");
    ChildOptions options = shell("pwd; echo oops >&2");
    options.workingDirectory = folder.path();
    options.outputFile = folder / "out.txt";
    options.errorFile = folder / "err.txt";
    EXPECT_EQ(ChildProcess(options).waitForExit().code, 0);
    // equivalent() asks whether both paths lead to the same folder, so the test still holds when
    // the temporary folder is reached through a symbolic link and pwd prints another spelling.
    EXPECT_TRUE(std::filesystem::equivalent(linesOf(readFile(folder / "out.txt")).at(0), folder.path()));
    EXPECT_EQ(readFile(folder / "err.txt"), "oops\n");
}

TEST(ChildProcess, OutputIntoAPipeIsReadAsItIsWritten) {
    ChildOptions options = shell("printf 'through the pipe'");
    options.outputToPipe = true;
    ChildProcess child(options);
    std::string text;
    char buffer[64];
    // read() returns 0 only when every copy of the write end is closed, the parent's included.
    // Draining the pipe before waitForExit() also means that a child is never waited for while it
    // is stuck on a full pipe.
    for (ssize_t count; (count = read(child.outputPipe(), buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(text, "through the pipe");
    EXPECT_EQ(child.waitForExit().code, 0);
}

TEST(ChildProcess, AProgramThatCannotStartRaisesAnErrorNamingIt) {
    ChildOptions options;
    options.command = {"/nonexistent-folder/program"};
    // The failure to start has to surface in the constructor, not later as an exit code.
    try {
        ChildProcess child(options);
        FAIL() << "a missing program was started";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("could not start /nonexistent-folder/program"));
    }
}

TEST(ChildProcess, AChildStillRunningAfterTheTimeoutIsStoppedByItsPid) {
    ChildOptions options;
    // sleep is started directly, without a shell in between, so the signal below reaches the
    // sleeping process itself.
    options.command = {"sleep", "60"};
    options.searchPath = true;
    ChildProcess child(options);
    // An empty result means that the child was still running after 50 ms; the timeout alone does
    // not end it.
    EXPECT_FALSE(child.waitForExit(Milliseconds(50)).has_value());
    child.signal(SIGKILL);
    // This second wait has no time limit, and it can rely on the child ending because SIGKILL
    // cannot be caught or ignored.
    EXPECT_EQ(child.waitForExit().signal, SIGKILL);
}

}  // namespace
