// The play balance: every runner bot on the same seeded fields at 60 and at 10 frames per second, with
// the real rules, physics and tackler scripts. Prints, per frame rate, how often each bot scores, how
// soon it is tackled, how far it gets and what it does with the power-ups; the counters carry the same
// shares into the JSON results. Run from two levels below the project root so the tackler script is found.
//   --seeds=N          fields 1..N (default 100)
//   --first-seed=N     start there instead of 1
//   --details          one line per play as well: rate, bot, seed, outcome, seconds, furthest z, trucks
#include "simulation/play_simulation.h"
#include "simulation/runner_bots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {
struct BalanceOptions {
    std::uint32_t firstSeed = 1;
    std::uint32_t seedCount = 100;
    bool details = false;
};
BalanceOptions options;

struct BotRow {
    int plays = 0;
    int touchdowns = 0;
    int tackles = 0;
    int withPowerUp = 0;
    int trucksCollected = 0;
    int trucksUsed = 0;
    std::vector<float> tackleSeconds;
    std::vector<float> furthestZ;
};

using BalanceTable = std::map<RunnerBot, BotRow>;
std::map<int, BalanceTable> tables;  // by frames per second, printed after the runs

const char* outcomeName(PlayOutcome outcome) {
    switch (outcome) {
        case PlayOutcome::Touchdown: return "touchdown";
        case PlayOutcome::Tackle: return "tackle";
        case PlayOutcome::Undecided: break;
    }
    return "undecided";
}

float median(std::vector<float> values) {
    if (values.empty()) {
        return 0.0f;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percent(int count, int plays) { return plays == 0 ? 0.0 : 100.0 * count / plays; }

// Plays every seed with every bot; the game's own lines are silenced meanwhile.
BalanceTable playBalance(int framesPerSecond) {
    BalanceTable table;
    std::vector<std::string> detailLines;
    std::cout.setstate(std::ios::badbit);
    for (const RunnerBot bot : kRunnerBots) {
        BotRow& row = table[bot];
        for (std::uint32_t seed = options.firstSeed; seed < options.firstSeed + options.seedCount; ++seed) {
            const PlayResult result = simulatePlay(seed, bot, static_cast<float>(framesPerSecond));
            ++row.plays;
            row.touchdowns += result.outcome == PlayOutcome::Touchdown ? 1 : 0;
            row.tackles += result.outcome == PlayOutcome::Tackle ? 1 : 0;
            row.withPowerUp += result.trucksCollected > 0 ? 1 : 0;
            row.trucksCollected += result.trucksCollected;
            row.trucksUsed += result.trucksUsed;
            if (result.outcome == PlayOutcome::Tackle) {
                row.tackleSeconds.push_back(result.seconds);
            }
            row.furthestZ.push_back(result.furthestZ);
            if (options.details) {
                char line[160];
                std::snprintf(line, sizeof line, "play %d %s %u %s %.2f %.1f %d %d", framesPerSecond,
                              std::string(runnerBotName(bot)).c_str(), seed, outcomeName(result.outcome),
                              result.seconds, result.furthestZ, result.trucksCollected, result.trucksUsed);
                detailLines.emplace_back(line);
            }
        }
    }
    std::cout.clear();
    for (const std::string& line : detailLines) {
        std::cout << line << '\n';
    }
    return table;
}

void printTable(int framesPerSecond, const BalanceTable& table) {
    std::printf("\nPlay balance at %d fps, seeds %u-%u\n", framesPerSecond, options.firstSeed,
                options.firstSeed + options.seedCount - 1);
    std::printf("| Strategy | Touchdown | Tackled | Undecided | Earliest tackle | Median tackle | Median furthest z "
                "| Seeds with a power-up | Trucks collected | Trucks used |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [bot, row] : table) {
        // No tackle, no tackle times.
        char earliest[16] = "-";
        char middle[16] = "-";
        if (!row.tackleSeconds.empty()) {
            std::snprintf(earliest, sizeof earliest, "%.2f s",
                          *std::min_element(row.tackleSeconds.begin(), row.tackleSeconds.end()));
            std::snprintf(middle, sizeof middle, "%.2f s", median(row.tackleSeconds));
        }
        std::printf("| %s | %.0f %% | %.0f %% | %.0f %% | %s | %s | %.1f | %.0f %% | %d | %d |\n",
                    std::string(runnerBotName(bot)).c_str(), percent(row.touchdowns, row.plays),
                    percent(row.tackles, row.plays), percent(row.plays - row.touchdowns - row.tackles, row.plays),
                    earliest, middle, median(row.furthestZ), percent(row.withPowerUp, row.plays),
                    row.trucksCollected, row.trucksUsed);
    }
    std::fflush(stdout);
}

void BM_PlayBalance(benchmark::State& state) {
    const int framesPerSecond = static_cast<int>(state.range(0));
    BalanceTable table;
    for (auto _ : state) {
        table = playBalance(framesPerSecond);
    }
    for (const auto& [bot, row] : table) {
        const std::string name(runnerBotName(bot));
        state.counters[name + "_touchdown_pct"] = percent(row.touchdowns, row.plays);
        state.counters[name + "_tackled_pct"] = percent(row.tackles, row.plays);
        state.counters[name + "_power_up_pct"] = percent(row.withPowerUp, row.plays);
    }
    tables[framesPerSecond] = table;
}
BENCHMARK(BM_PlayBalance)->Arg(60)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// The value of --name=VALUE, or null when the argument is another one.
const char* optionValue(const char* argument, const char* name) {
    const std::size_t length = std::strlen(name);
    return std::strncmp(argument, name, length) == 0 && argument[length] == '=' ? argument + length + 1 : nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (const char* value = optionValue(argv[i], "--seeds")) {
            options.seedCount = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        } else if (const char* first = optionValue(argv[i], "--first-seed")) {
            options.firstSeed = static_cast<std::uint32_t>(std::strtoul(first, nullptr, 10));
        } else if (std::strcmp(argv[i], "--details") == 0) {
            options.details = true;
        } else {
            std::cerr << "bench_play_balance: unknown option " << argv[i] << '\n';
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int rate : {60, 10}) {
        if (tables.count(rate) != 0) {
            printTable(rate, tables[rate]);
        }
    }
    return 0;
}
