#include "core/process_signals.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace {
// Runs body in a child process and returns its wait status; the child ends with body's result as its status.
int statusOfChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The first signal is only recorded, so the process goes on to its own end; a second one ends it at once
// with 128 + its number.
TEST(StopSignals, TheFirstSignalIsRecordedAndASecondEndsTheProcessAtOnce) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        const int once = statusOfChild([number] {
            installStopSignalHandlers();
            raise(number);
            return receivedStopSignal() == number ? 0 : 1;
        });
        EXPECT_TRUE(WIFEXITED(once) && WEXITSTATUS(once) == 0) << stopSignalName(number);

        const int twice = statusOfChild([number] {
            installStopSignalHandlers();
            raise(number);
            raise(SIGINT);
            return 0;  // not reached
        });
        EXPECT_TRUE(WIFEXITED(twice) && WEXITSTATUS(twice) == 128 + SIGINT) << stopSignalName(number);
    }
}

// A process ended by a second signal leaves no half-written file behind; an unregistered file stays.
TEST(StopSignals, ASecondSignalRemovesTheRegisteredTemporaryFile) {
    const TemporaryFolder folder;
    const std::filesystem::path registered = folder.write("shot.ppm.tmp", "partial");
    const std::filesystem::path forgotten = folder.write("earlier.ppm.tmp", "partial");
    statusOfChild([&] {
        installStopSignalHandlers();
        registerTemporaryFile(forgotten.c_str());
        registerTemporaryFile(nullptr);
        raise(SIGTERM);
        registerTemporaryFile(registered.c_str());
        raise(SIGTERM);
        return 0;
    });
    EXPECT_FALSE(std::filesystem::exists(registered));
    EXPECT_TRUE(std::filesystem::exists(forgotten));
}

// A closed standard descriptor is taken by /dev/null, so the next file opened cannot become standard output.
TEST(PrepareStandardStreams, AClosedDescriptorIsOpenedOnTheNullDevice) {
    const TemporaryFolder folder;
    const std::filesystem::path opened = folder / "opened";
    const int status = statusOfChild([&] {
        close(1);
        if (!prepareStandardStreams()) {
            return 2;
        }
        const int file = open(opened.c_str(), O_WRONLY | O_CREAT, 0600);
        struct stat standardOutput {};
        struct stat null {};
        fstat(1, &standardOutput);
        stat("/dev/null", &null);
        const bool outputIsNull = standardOutput.st_rdev == null.st_rdev && S_ISCHR(standardOutput.st_mode);
        // Writing to a reader that has gone must fail, not end the process.
        int ends[2];
        if (pipe(ends) != 0) {
            return 3;
        }
        close(ends[0]);
        const bool writeFailed = write(ends[1], "x", 1) == -1 && errno == EPIPE;
        return file > 2 && outputIsNull && writeFailed ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
}  // namespace
