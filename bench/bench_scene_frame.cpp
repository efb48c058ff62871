// The steady 800x800 frame of the game's scene with all its shortcuts (tree compacted, draws outside the view
// skipped, coarser levels where a pixel cannot show them) against the same scene drawn in full and against it
// with every level at full detail, in one process: the median of 60 frames with the runner at the start line,
// at z = -45 and at z = -90, the clock held still. The scenes cannot exist at once, so they take turns, 20
// frames per spot each turn, and a busy machine slows them alike. Then where the shortened frame's
// time goes, by moving the tacklers, power-ups and trees out of sight one group after another. The
// validation layer is off, as a player runs the game. Needs a display.
#include "app/running_scene.h"

#include "game/game_objects.h"
#include "view/scene_drawables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {
constexpr std::uint32_t kSize = 800;
constexpr std::uint32_t kSeed = 2024;
constexpr std::int64_t kElapsedMilliseconds = 1500;
constexpr int kWarmUpFrames = 3;
constexpr int kTurns = 3;
constexpr int kFramesPerTurn = 20;
constexpr int kBreakdownFrames = 30;

struct Spot {
    const char* name;
    glm::vec3 runner;
};
const std::vector<Spot> kSpots = {{"start", {0.0f, 0.0f, 0.0f}}, {"z45", {0.0f, 0.0f, -45.0f}},
                                  {"z90", {0.0f, 0.0f, -90.0f}}};

// Appends the times of that many frames with the runner at the spot, after a few to settle.
void timeFrames(RunningScene& scene, glm::vec3 runner, int frames, std::vector<double>& milliseconds) {
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
        scene.drawFrame(runner, kElapsedMilliseconds);
    }
    // A frame is timed from one wait for the swapchain image to the next, which is when its drawing has finished.
    auto previous = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        scene.drawFrame(runner, kElapsedMilliseconds);
        const auto now = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
        previous = now;
    }
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double medianFrameMilliseconds(RunningScene& scene, glm::vec3 runner) {
    std::vector<double> milliseconds;
    timeFrames(scene, runner, kBreakdownFrames, milliseconds);
    return median(milliseconds);
}

// Far behind the eye, where the frustum test drops every draw.
constexpr glm::vec3 kOutOfSight{0.0f, 0.0f, 500.0f};

void SteadyFrameAgainstDrawingEverything(benchmark::State& state) {
    for (auto _ : state) {
        // Drawing everything, the shortcuts with every level at full detail, and all the shortcuts.
        const std::array<SceneOptimisations, 3> kinds{SceneOptimisations{false, false, false},
                                                      SceneOptimisations{true, true, false}, SceneOptimisations{}};
        std::array<std::vector<std::vector<double>>, 3> times;
        times.fill(std::vector<std::vector<double>>(kSpots.size()));
        for (int turn = 0; turn < kTurns; ++turn) {
            for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
                RunningScene scene(kSize, kSize, kSeed, kinds[kind]);
                for (std::size_t at = 0; at < kSpots.size(); ++at) {
                    timeFrames(scene, kSpots[at].runner, kFramesPerTurn, times[kind][at]);
                }
            }
        }
        const auto& [full, fullDetail, optimised] = times;
        for (std::size_t at = 0; at < kSpots.size(); ++at) {
            const std::string name = kSpots[at].name;
            state.counters[name + "_full_ms"] = median(full[at]);
            state.counters[name + "_full_detail_ms"] = median(fullDetail[at]);
            state.counters[name + "_optimised_ms"] = median(optimised[at]);
            state.counters[name + "_ratio"] = median(optimised[at]) / median(full[at]);
            state.counters[name + "_levels_ratio"] = median(optimised[at]) / median(fullDetail[at]);
        }
        state.SetIterationTime(median(optimised[0]) / 1e3);

        const auto startupBegin = std::chrono::steady_clock::now();
        RunningScene scene(kSize, kSize, kSeed, SceneOptimisations{});
        state.counters["optimised_scene_startup_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startupBegin).count();
        state.counters["start_ms"] = medianFrameMilliseconds(scene, kSpots[0].runner);

        // The start-line frame with one group after another out of sight: what is left is the field planes,
        // the face mask, the HUD, the clear and the present.
        for (std::size_t i = 0; i < kTacklerCount; ++i) {
            scene.run.game.field.gameObjects[kFirstTacklerIndex + i]->position = kOutOfSight;
        }
        state.counters["start_without_tacklers_ms"] = medianFrameMilliseconds(scene, kSpots[0].runner);
        for (std::size_t k = 0; k < kPowerUpCount; ++k) {
            scene.run.game.field.gameObjects[kFirstPowerUpIndex + k]->position = kOutOfSight;
        }
        state.counters["start_without_tacklers_powerups_ms"] = medianFrameMilliseconds(scene, kSpots[0].runner);
        for (glm::vec3& position : scene.run.scene.treePositions) {
            position = kOutOfSight;
        }
        state.counters["start_planes_mask_hud_only_ms"] = medianFrameMilliseconds(scene, kSpots[0].runner);
    }
}
}  // namespace

BENCHMARK(SteadyFrameAgainstDrawingEverything)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
