// Start-up of the game, from spawning its process to its "Init MXT Framework" line, with and without
// the validation layer. Needs a display and the fennick executable beside this program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
std::filesystem::path gameExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fennick";
}

// The environment of this process, with extra entries in front so that they win.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

// Starts the game, waits for the line and stops the game again by its PID; returns the seconds to the line.
double secondsToFrameworkLine(const std::vector<std::string>& extraEnvironment) {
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
    std::vector<char*> arguments = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) {
        environmentPointers.push_back(entry.data());
    }
    environmentPointers.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        throw std::runtime_error("could not start " + program);
    }
    std::string text;
    char buffer[4096];
    bool found = false;
    while (!found) {
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(count));
        found = text.find("Init MXT Framework") != std::string::npos;
    }
    const auto end = std::chrono::steady_clock::now();
    close(output[0]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!found) {
        throw std::runtime_error("the game ended without \"Init MXT Framework\":\n" + text);
    }
    return std::chrono::duration<double>(end - start).count();
}

void runStartup(benchmark::State& state, const std::vector<std::string>& extraEnvironment) {
    for (auto _ : state) {
        try {
            state.SetIterationTime(secondsToFrameworkLine(extraEnvironment));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

void StartupWithValidationLayer(benchmark::State& state) {
    runStartup(state, {});
}

// An empty explicit-layer path hides the installed validation layer from the loader.
void StartupWithoutValidationLayer(benchmark::State& state) {
    const std::filesystem::path noLayers = std::filesystem::temp_directory_path() / "fennick-bench-no-layers";
    std::filesystem::create_directories(noLayers);
    runStartup(state, {"VK_LAYER_PATH=" + noLayers.string()});
}
}  // namespace

BENCHMARK(StartupWithValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartupWithoutValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
