// The visible game, run as a player starts it: a --screenshot run from spawn to exit with the time of
// each start-up stage, and the steady frame time over 300 frames. Needs a display and fennick beside it.
#include "game_run.h"
#include "support/temporary_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {
struct Stage {
    std::string name;
    std::string firstLine;  // the stage begins with the first (or last) line containing this
    bool lastOccurrence = false;
};

// The stages in start-up order; a stage lasts until the next one begins, the last one until the screenshot.
const std::vector<Stage> kStages = {
    {"window", "WELCOME TO Fennick"},
    {"vulkan", "VkInstance created"},
    {"framework", "Swapchain Created"},
    {"pipelines", "Init MXT Framework"},
    {"textures_and_meshes", "Loading DDS image file"},
    {"tacklers", "Creating enemy at position"},
    {"first_frame", "cwd: ", true},
};

// An empty explicit-layer path hides the installed validation layer from the loader.
std::vector<std::string> withoutValidationLayer() {
    static const TemporaryFolder noLayers("fennick-bench-no-layers-");
    return {"VK_LAYER_PATH=" + noLayers.path().string()};
}

void runScreenshot(benchmark::State& state, const std::vector<std::string>& environment) {
    const TemporaryFolder folder("fennick-bench-shot-");
    const std::string baseName = (folder / "shot").string();
    std::vector<double> stageStarts(kStages.size() + 1, 0.0);
    for (auto _ : state) {
        try {
            const GameRun run = runGameProcess({"--screenshot=" + baseName}, environment);
            if (run.exitStatus != 0) {
                state.SkipWithError("the screenshot run failed");
                break;
            }
            state.SetIterationTime(run.secondsToExit);
            for (size_t i = 0; i < kStages.size(); ++i) {
                const Stage& stage = kStages[i];
                stageStarts[i] += stage.lastOccurrence ? secondsToLastLine(run, stage.firstLine)
                                                       : secondsToLine(run, stage.firstLine);
            }
            stageStarts.back() += secondsToLine(run, "Screenshot saved to disk");
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    // Each counter is the mean milliseconds of one stage; "process_start" runs from the spawn to the welcome line.
    state.counters["process_start_ms"] = stageStarts[0] / runs * 1e3;
    for (size_t i = 0; i < kStages.size(); ++i) {
        state.counters[kStages[i].name + "_ms"] = (stageStarts[i + 1] - stageStarts[i]) / runs * 1e3;
    }
}

// The frame-time line printed after --frames=N: mean, median, 99th percentile, max and the waiting share.
void runSteadyFrames(benchmark::State& state, const std::vector<std::string>& environment) {
    const std::regex summary(
        R"(Frames: (\d+), mean ([\d.]+) ms, median ([\d.]+) ms, 99th percentile ([\d.]+) ms, max ([\d.]+) ms, waiting for the swapchain image ([\d.]+) %)");
    for (auto _ : state) {
        const GameRun run = runGameProcess({"--frames=300"}, environment);
        std::smatch match;
        bool found = false;
        for (const TimedLine& line : run.lines) {
            if (std::regex_search(line.text, match, summary)) {
                found = true;
                break;
            }
        }
        if (!found) {
            state.SkipWithError("the run printed no frame summary");
            break;
        }
        const double mean = std::stod(match[2]);
        const double waitingShare = std::stod(match[6]) / 100.0;
        state.SetIterationTime(mean / 1e3);
        state.counters["median_ms"] = std::stod(match[3]);
        state.counters["p99_ms"] = std::stod(match[4]);
        state.counters["max_ms"] = std::stod(match[5]);
        state.counters["outside_wait_ms"] = mean * (1.0 - waitingShare);
    }
}

void ScreenshotRunWithoutValidationLayer(benchmark::State& state) { runScreenshot(state, withoutValidationLayer()); }
void ScreenshotRunWithValidationLayer(benchmark::State& state) { runScreenshot(state, {}); }
void SteadyFrameWithoutValidationLayer(benchmark::State& state) { runSteadyFrames(state, withoutValidationLayer()); }
}  // namespace

BENCHMARK(ScreenshotRunWithoutValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScreenshotRunWithValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SteadyFrameWithoutValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
