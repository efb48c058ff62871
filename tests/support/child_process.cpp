/*
 * Starts a program through fork and execve, optionally with its output redirected, and lets the
 * owner signal it and wait for its end. The constructor prepares its strings before the fork and
 * then blocks until the child has either become the program or reported an errno, so a finished
 * constructor means that execve succeeded. The stored exit status marks a child that is no longer
 * waited for or signalled, and the destructor kills one that has none yet.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr Milliseconds kPollInterval{10};

// The pointers lead into the given strings, which must outlive them unchanged. execve finds the
// end of the list by the final null.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& entry : strings) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// An entry without an equals sign is its own name, since find then gives npos.
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// True when a later entry than entries[index] sets the same name.
bool setAgainLater(const std::vector<std::string>& entries, std::size_t index) {
    for (std::size_t later = index + 1; later < entries.size(); ++later) {
        if (nameOf(entries[later]) == nameOf(entries[index])) {
            return true;
        }
    }
    return false;
}

// The inherited environment followed by the extra entries; of several entries for one name the last wins,
// as if each were set in turn.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        all.emplace_back(*entry);
    }
    all.insert(all.end(), extra.begin(), extra.end());
    std::vector<std::string> entries;
    // With A=1 and B=2 inherited and A=3 extra, the result is B=2, A=3.
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (!setAgainLater(all, index)) {
            entries.push_back(all[index]);
        }
    }
    return entries;
}

// The program as exec needs it: looked up on PATH here, since the child may only make async-signal-safe calls.
std::string programPath(const ChildOptions& options) {
    // An empty command throws here, before any pipe or process exists.
    const std::string& program = options.command.at(0);
    if (!options.searchPath || program.find('/') != std::string::npos) {
        return program;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    // For "/bin:/usr/bin", 13 characters long, start goes 0, 5, 14 and the loop ends. The <= also
    // visits an empty last folder, which gives the bare program name.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    // Nothing found: the name goes to execve as it is, and a failure there reaches the caller
    // through the status pipe.
    return program;
}

// The code counts just for a normal exit: a child ended by SIGKILL gives exited false, code -1 and
// signal 9.
ExitStatus exitStatusOf(int status) {
    ExitStatus result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// In the child: points the descriptor at the file; false on failure.
bool redirect(int descriptor, const char* path) {
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return file >= 0 && dup2(file, descriptor) >= 0 && close(file) == 0;
}

// In the child: tells the parent why the start failed and ends.
[[noreturn]] void reportStartFailure(int statusPipe, int exitCode) {
    // Saved first, because write may change errno.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(statusPipe, &error, sizeof error);
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise be flushed twice.
    _exit(exitCode);
}
}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
    // These strings and arrays are built before the fork because allocating in the child could
    // hang on a lock that another thread held at that moment.
    const std::string program = programPath(options);
    std::vector<std::string> arguments = options.command;
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const std::string outputFile = options.outputFile.string();
    const std::string errorFile = options.errorFile.string();
    const std::string workingDirectory = options.workingDirectory.string();

    // The status pipe closes on a successful exec; otherwise the child writes its errno into it.
    int statusPipe[2];
    if (pipe2(statusPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe to start " + program);
    }
    int outputPipe[2] = {-1, -1};
    if (options.outputToPipe && pipe2(outputPipe, O_CLOEXEC) != 0) {
        close(statusPipe[0]);
        close(statusPipe[1]);
        throw std::runtime_error("no pipe for the output of " + program);
    }

    pid_ = fork();
    if (pid_ == 0) {
        close(statusPipe[0]);
        // Comes before the redirections, so relative output paths are resolved in the working
        // directory.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            reportStartFailure(statusPipe[1], 126);
        }
        // A closed output takes precedence over the pipe, and the pipe over a file.
        if (options.closeOutput) {
            close(STDOUT_FILENO);
        } else if (options.outputToPipe) {
            // The copy made by dup2 does not inherit close-on-exec, so standard output stays open
            // in the new program.
            if (dup2(outputPipe[1], STDOUT_FILENO) < 0) {
                reportStartFailure(statusPipe[1], 126);
            }
        } else if (!outputFile.empty() && !redirect(STDOUT_FILENO, outputFile.c_str())) {
            reportStartFailure(statusPipe[1], 126);
        }
        if (!errorFile.empty() && !redirect(STDERR_FILENO, errorFile.c_str())) {
            reportStartFailure(statusPipe[1], 126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // Reached just when execve fails, as it does not return on success.
        reportStartFailure(statusPipe[1], 127);
    }
    // The parent must drop its own write end, or the read below would never see the end of the
    // pipe.
    close(statusPipe[1]);
    if (options.outputToPipe) {
        // Likewise, a reader of the output gets end of file only once no write end is left open.
        close(outputPipe[1]);
        outputPipe_ = outputPipe[0];
    }
    if (pid_ < 0) {
        close(statusPipe[0]);
        closeOutputPipe();
        throw std::runtime_error("could not fork to start " + program);
    }
    int childError = 0;
    ssize_t count = 0;
    // Returns 0 when a successful exec closes the pipe, or the size of an int when the child sent
    // its errno. A signal during the read just repeats it.
    do {
        count = read(statusPipe[0], &childError, sizeof childError);
    } while (count < 0 && errno == EINTR);
    close(statusPipe[0]);
    if (count > 0) {
        // Reaps the child and closes the pipe here, since the destructor does not run for an
        // object whose constructor throws.
        waitForExit();
        closeOutputPipe();
        throw std::runtime_error("could not start " + program + ": " + std::strerror(childError));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exit_) {
        // SIGKILL cannot be caught or ignored, so the wait without a timeout can follow.
        kill(pid_, SIGKILL);
        waitForExit();
    }
    closeOutputPipe();
}

void ChildProcess::closeOutputPipe() {
    if (outputPipe_ >= 0) {
        close(outputPipe_);
        outputPipe_ = -1;
    }
}

void ChildProcess::signal(int number) {
    // Once the child is reaped, the system may give its process id to another process.
    if (pid_ > 0 && !exit_) {
        kill(pid_, number);
    }
}

std::optional<ExitStatus> ChildProcess::waitForExit(Milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exit_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_ = exitStatusOf(status);
            break;
        }
        // Checked after waitpid, so even a zero timeout looks once; the result is empty if time
        // runs out.
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return exit_;
}

ExitStatus ChildProcess::waitForExit() {
    while (!exit_) {
        int status = 0;
        const pid_t waited = waitpid(pid_, &status, 0);
        if (waited == pid_) {
            exit_ = exitStatusOf(status);
        } else if (waited < 0 && errno != EINTR) {
            // Any error but an interruption stores a default status, which ends the loop instead
            // of retrying forever.
            exit_ = ExitStatus{};
        }
    }
    return *exit_;
}
