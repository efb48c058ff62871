// The game logic of one frame for the full field: physics step with the contact rules after every
// sub-step, the transform sync, the runner's control and forty Update_enemy calls with their velocities
// applied. Run from two levels below the project root so the tackler script is found.
#include "core/pseudo_random.h"
#include "game/frame_loop.h"
#include "game/game_objects.h"
#include "game/game_world.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

namespace {
// Game lines are still formatted while silenced, but a failed stream drops them instead of writing them.
void silenceStandardOutput() { std::cout.setstate(std::ios::badbit); }
void restoreStandardOutput() { std::cout.clear(); }

// Builds the field in a fresh session with fixed seeds; standard output stays silenced afterwards.
std::unique_ptr<GameSession> buildField() {
    auto game = std::make_unique<GameSession>();
    silenceStandardOutput();
    resetPseudoRandom();
    createPhysicsWorld(*game);
    createGround(game->field);
    createFieldObjects(*game, {12345u, 678u});
    return game;
}

void BM_GameLogicFrame(benchmark::State& state) {
    const float deltaSeconds = 1.0f / static_cast<float>(state.range(0));
    auto game = buildField();
    PlayerKeys forward;
    forward.forward = true;
    int frame = 0;
    for (auto _ : state) {
        // A new field now and then, so the benchmark measures play rather than a pile-up on the runner.
        if (++frame % 600 == 0) {
            state.PauseTiming();
            game.reset();
            game = buildField();
            state.ResumeTiming();
        }
        game->events.clear();
        advanceGameLogic(*game, deltaSeconds, forward);
    }
    restoreStandardOutput();
}
BENCHMARK(BM_GameLogicFrame)->Arg(60)->Arg(144)->Unit(benchmark::kMicrosecond);

// The two halves of a frame on the field as placed: the physics with its reports, then the scripts.
void BM_PhysicsStepReportAndSync(benchmark::State& state) {
    auto game = buildField();
    for (auto _ : state) {
        advancePhysics(*game, 1.0f / 60.0f);
    }
    restoreStandardOutput();
}
BENCHMARK(BM_PhysicsStepReportAndSync)->Unit(benchmark::kMicrosecond);

void BM_FortyTacklerUpdates(benchmark::State& state) {
    auto game = buildField();
    for (auto _ : state) {
        updateTacklers(game->field.gameObjects, 1.0f / 60.0f, glm::vec3(0.0f, 0.2f, -5.0f), game->enemyControllers);
    }
    restoreStandardOutput();
}
BENCHMARK(BM_FortyTacklerUpdates)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
