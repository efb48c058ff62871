// The visible game, run as a player starts it: a --screenshot run from spawn to exit with the time of
// each start-up stage (also against the same run drawing everything), and the steady frame time over 300 frames. Needs a display and fennick beside it.
#include "game_run.h"
#include "no_validation_layer.h"
#include "support/temporary_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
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

std::vector<std::string> withoutValidationLayer() { return {noValidationLayerEnvironmentEntry()}; }

// The screenshot runs write into a folder of their own, removed when the program ends.
const std::string& shotBaseName() {
    static const TemporaryFolder folder("fennick-bench-shot-");
    static const std::string baseName = (folder / "shot").string();
    return baseName;
}

// One screenshot run; throws when it fails. Its stage start times are added to stageStarts.
GameProcessRun screenshotRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      std::vector<double>& stageStarts) {
    std::vector<std::string> withShot = arguments;
    withShot.push_back("--screenshot=" + shotBaseName());
    GameProcessRun run = runGameProcess(withShot, environment);
    if (run.exitStatus != 0) {
        throw std::runtime_error("the screenshot run failed");
    }
    for (size_t i = 0; i < kStages.size(); ++i) {
        const Stage& stage = kStages[i];
        stageStarts[i] += stage.lastOccurrence ? secondsToLastLine(run, stage.firstLine)
                                               : secondsToLine(run, stage.firstLine);
    }
    stageStarts.back() += secondsToLine(run, "Screenshot saved to disk");
    return run;
}

// Each counter is the mean milliseconds of one stage; "process_start" runs from the spawn to the welcome line.
void reportStages(benchmark::State& state, const std::string& prefix, const std::vector<double>& stageStarts,
                  double runs) {
    state.counters[prefix + "process_start_ms"] = stageStarts[0] / runs * 1e3;
    for (size_t i = 0; i < kStages.size(); ++i) {
        state.counters[prefix + kStages[i].name + "_ms"] = (stageStarts[i + 1] - stageStarts[i]) / runs * 1e3;
    }
}

std::vector<double> noStages() { return std::vector<double>(kStages.size() + 1, 0.0); }

void runScreenshot(benchmark::State& state, const std::vector<std::string>& environment) {
    std::vector<double> stageStarts = noStages();
    for (auto _ : state) {
        try {
            state.SetIterationTime(screenshotRun({}, environment, stageStarts).secondsToExit);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    reportStages(state, "", stageStarts, static_cast<double>(state.iterations()));
}

// The same placement both ways; the runs alternate so that a busy machine slows both alike. The
// iteration time is the run with the scene's shortcuts, "ratio" its share of the run that draws everything.
void runScreenshotAgainstDrawingEverything(benchmark::State& state, const std::vector<std::string>& environment) {
    std::vector<std::string> drawingEverything = environment;
    drawingEverything.push_back("FENNICK_DRAW_EVERYTHING=1");
    const std::vector<std::string> seeded = {"--seed=2024"};
    std::vector<double> optimisedStarts = noStages();
    std::vector<double> fullStarts = noStages();
    double optimisedSeconds = 0.0;
    double fullSeconds = 0.0;
    for (auto _ : state) {
        try {
            const double optimised = screenshotRun(seeded, environment, optimisedStarts).secondsToExit;
            fullSeconds += screenshotRun(seeded, drawingEverything, fullStarts).secondsToExit;
            optimisedSeconds += optimised;
            state.SetIterationTime(optimised);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    reportStages(state, "", optimisedStarts, runs);
    reportStages(state, "full_", fullStarts, runs);
    state.counters["full_run_ms"] = fullSeconds / runs * 1e3;
    state.counters["ratio"] = optimisedSeconds / fullSeconds;
}

// The frame-time line printed after --frames=N: mean, median, 99th percentile, max and the waiting share.
void runSteadyFrames(benchmark::State& state, const std::vector<std::string>& environment) {
    const std::regex summary(
        R"(Frames: (\d+), mean ([\d.]+) ms, median ([\d.]+) ms, 99th percentile ([\d.]+) ms, max ([\d.]+) ms, waiting for the swapchain image ([\d.]+) %)");
    for (auto _ : state) {
        const GameProcessRun run = runGameProcess({"--frames=300"}, environment);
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
void ScreenshotRunAgainstDrawingEverythingWithoutValidationLayer(benchmark::State& state) {
    runScreenshotAgainstDrawingEverything(state, withoutValidationLayer());
}
}  // namespace

BENCHMARK(ScreenshotRunWithoutValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScreenshotRunWithValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScreenshotRunAgainstDrawingEverythingWithoutValidationLayer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(SteadyFrameWithoutValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
