// What sound costs: the game's processor time over a seeded 300-frame run with sound (OpenAL Soft's wave
// output, mixing and writing a file) against the same run with --mute, the runs interleaved so that the
// machine's load falls on both alike; and the start-up extra of opening the device and loading the sounds.
// Needs a display and fennick beside this program.
#include "audio/game_audio.h"
#include "game_run.h"
#include "no_validation_layer.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr int kRunPairs = 5;

double childProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time of one game run, which is reaped before this returns; throws when the run fails.
double processorSecondsOf(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    const double before = childProcessorSeconds();
    const GameProcessRun run = runGameProcess(arguments, environment);
    if (run.exitStatus != 0) {
        throw std::runtime_error("a 300-frame run failed");
    }
    return childProcessorSeconds() - before;
}

void MixerProcessorTimeAgainstMute(benchmark::State& state) {
    const TemporaryFolder folder("fennick-bench-sound-");
    const std::string conf = (folder / "alsoft.conf").string();
    writeFile(conf, "[general]\ndrivers = wave\n[wave]\nfile = " + (folder / "heard.wav").string() + "\n");
    const std::vector<std::string> arguments = {"--frames=300", "--seed=7"};
    std::vector<std::string> muted = arguments;
    muted.push_back("--mute");
    const std::vector<std::string> environment = {noValidationLayerEnvironmentEntry(), "ALSOFT_DRIVERS=wave",
                                                  "ALSOFT_CONF=" + conf};
    double withSound = 0.0;
    double withoutSound = 0.0;
    std::vector<double> pairRatios;
    for (auto _ : state) {
        try {
            for (int pair = 0; pair < kRunPairs; ++pair) {
                // Which run goes first alternates, so that neither always meets a warmer machine.
                double sound = 0.0;
                double mute = 0.0;
                if (pair % 2 == 0) {
                    sound = processorSecondsOf(arguments, environment);
                    mute = processorSecondsOf(muted, environment);
                } else {
                    mute = processorSecondsOf(muted, environment);
                    sound = processorSecondsOf(arguments, environment);
                }
                withSound += sound;
                withoutSound += mute;
                pairRatios.push_back(sound / mute);
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.counters["cpu_with_sound_s"] = withSound / kRunPairs;
    state.counters["cpu_muted_s"] = withoutSound / kRunPairs;
    state.counters["ratio"] = withoutSound > 0.0 ? withSound / withoutSound : 0.0;
    // One pair that met a burst of load elsewhere moves the mean ratio; the median pair does not.
    if (!pairRatios.empty()) {
        std::sort(pairRatios.begin(), pairRatios.end());
        state.counters["median_pair_ratio"] = pairRatios[pairRatios.size() / 2];
    }
}

// The start-up extra, in this process: the device opened and the sounds loaded, as the run does it.
void OpenTheDeviceAndLoadTheSounds(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GameAudio audio = startGameAudio(AudioRequest{});
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!audio.playing()) {
            state.SkipWithError("no null device");
            break;
        }
        state.SetIterationTime(elapsed.count());
    }
}
}  // namespace

BENCHMARK(MixerProcessorTimeAgainstMute)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(OpenTheDeviceAndLoadTheSounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
