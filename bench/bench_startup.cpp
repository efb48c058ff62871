// Start-up of the game, from spawning its process to its "Init MXT Framework" line, with and without
// the validation layer. Needs a display and the fennick executable beside this program.
#include "game_run.h"
#include "no_validation_layer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
double secondsToFrameworkLine(const std::vector<std::string>& extraEnvironment) {
    return secondsToLine(runGameProcess({}, extraEnvironment, "Init MXT Framework"), "Init MXT Framework");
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

void StartupWithoutValidationLayer(benchmark::State& state) {
    runStartup(state, {noValidationLayerEnvironmentEntry()});
}
}  // namespace

BENCHMARK(StartupWithValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartupWithoutValidationLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
