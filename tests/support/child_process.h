#pragma once
// A program run as a child process by tests and benchmarks. It is started by fork and exec and stopped
// by its PID, never by its name; a child still running when its owner goes is killed.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using Milliseconds = std::chrono::milliseconds;

struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = -1;        // exit code when exited
    int signal = 0;       // the signal number otherwise
};

struct ChildOptions {
    std::vector<std::string> command;          // the program's path (or name, with searchPath), then its arguments
    bool searchPath = false;                   // look the program up on PATH
    std::vector<std::string> environment;      // "NAME=value" entries that replace or extend the inherited ones
    std::filesystem::path workingDirectory;    // empty: the caller's
    std::filesystem::path outputFile;          // standard output goes into this file (truncated); empty: inherited
    std::filesystem::path errorFile;           // the same for standard error
    bool outputToPipe = false;                 // standard output into a pipe that the caller reads instead
    bool closeOutput = false;                  // the program starts with standard output closed
};

class ChildProcess {
public:
    // Starts the program; throws std::runtime_error naming it when it cannot be started.
    explicit ChildProcess(const ChildOptions& options);
    // Kills the child by its PID if it still runs, waits for it and closes the pipe.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The reading end of the output pipe, or -1 without one.
    int outputPipe() const { return outputPipe_; }
    void closeOutputPipe();
    // Sends the signal to the child by its PID, unless it has already ended.
    void signal(int number);
    // Waits up to the timeout for the child to end; nullopt while it still runs.
    std::optional<ExitStatus> waitForExit(Milliseconds timeout);
    // Waits for the child to end, however long that takes.
    ExitStatus waitForExit();

private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> exit_;
    int outputPipe_ = -1;
};
