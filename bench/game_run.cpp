#include "game_run.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
std::filesystem::path gameExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fennick";
}

// The environment of this process, with the extra entries in front so that they win.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& entry : strings) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}
}  // namespace

GameRun runGameProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                const std::string& stopAt) {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("no pipe for the game's output");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);

    const std::string program = gameExecutable().string();
    std::vector<std::string> argumentStrings{program};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> argumentPointers = pointersTo(argumentStrings);
    std::vector<char*> environmentPointers = pointersTo(environment);

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argumentPointers.data(),
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        throw std::runtime_error("could not start " + program);
    }

    GameRun run;
    std::string pending;
    char buffer[4096];
    bool stopped = false;
    while (!stopped) {
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        const double now = elapsed();
        pending.append(buffer, static_cast<size_t>(count));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            run.lines.push_back({now, pending.substr(0, end)});
            pending.erase(0, end + 1);
            if (!stopAt.empty() && run.lines.back().text.find(stopAt) != std::string::npos) {
                stopped = true;
                break;
            }
        }
    }
    close(output[0]);
    if (stopped) {
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.secondsToExit = elapsed();
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double secondsToLine(const GameRun& run, const std::string& text) {
    for (const TimedLine& line : run.lines) {
        if (line.text.find(text) != std::string::npos) {
            return line.seconds;
        }
    }
    throw std::runtime_error("the game wrote no line with \"" + text + "\"");
}

double secondsToLastLine(const GameRun& run, const std::string& text) {
    for (auto line = run.lines.rbegin(); line != run.lines.rend(); ++line) {
        if (line->text.find(text) != std::string::npos) {
            return line->seconds;
        }
    }
    throw std::runtime_error("the game wrote no line with \"" + text + "\"");
}
