/*
 * Spawns the game, splits its piped output into timestamped lines, and lets callers look up when a
 * given text appeared. The lookups work purely on the recorded lines, so they need a finished run.
 * Their times share one clock with the exit time.
 */
#include "game_run.h"

#include "support/child_process.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace {
std::filesystem::path gameExecutable() {
    // The link resolves to the running benchmark's own binary, so the working directory does not
    // matter.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fennick";
}
}  // namespace

GameProcessRun runGameProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                       const std::string& stopAt) {
    ChildOptions options;
    options.command = {gameExecutable().string()};
    // A benchmark's plays are not the player's: the best file is left alone.
    options.command.push_back("--no-save");
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.environment = extraEnvironment;
    options.outputToPipe = true;

    // Taken before the spawn, so every time includes creating the process.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    ChildProcess game(options);

    GameProcessRun run;
    std::string pending;
    char buffer[4096];
    bool stopped = false;
    while (!stopped) {
        const ssize_t count = read(game.outputPipe(), buffer, sizeof buffer);
        // Zero is the end of the output and a negative count a failed read; both end the loop.
        if (count <= 0) {
            break;
        }
        // Lines completed by the same read share this time.
        const double now = elapsed();
        pending.append(buffer, static_cast<size_t>(count));
        // With "ab\ncd" pending, "ab" is recorded and "cd" waits for its newline; an unterminated
        // last line is never recorded.
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            run.lines.push_back({now, pending.substr(0, end)});
            pending.erase(0, end + 1);
            if (!stopAt.empty() && run.lines.back().text.find(stopAt) != std::string::npos) {
                stopped = true;
                break;
            }
        }
    }
    game.closeOutputPipe();
    if (stopped) {
        game.signal(SIGTERM);
    }
    const ExitStatus status = game.waitForExit();
    run.secondsToExit = elapsed();
    // An end without a normal exit, such as by the signal above, gives -1.
    run.exitStatus = status.exited ? status.code : -1;
    return run;
}

double secondsToLine(const GameProcessRun& run, const std::string& text) {
    for (const TimedLine& line : run.lines) {
        if (line.text.find(text) != std::string::npos) {
            return line.seconds;
        }
    }
    throw std::runtime_error("the game wrote no line with \"" + text + "\"");
}

double secondsToLastLine(const GameProcessRun& run, const std::string& text) {
    // Searched backwards, so the first match is the latest line.
    for (auto line = run.lines.rbegin(); line != run.lines.rend(); ++line) {
        if (line->text.find(text) != std::string::npos) {
            return line->seconds;
        }
    }
    throw std::runtime_error("the game wrote no line with \"" + text + "\"");
}
