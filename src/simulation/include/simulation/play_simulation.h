#pragma once
// One play on a seeded field, frame by frame at a fixed frame rate, with a runner bot at the keys: the
// game's own frame-loop logic (physics with the contact rules, the runner's control, forty tackler
// scripts in their Lua states), nothing drawn. The game's lines go to standard output as in a real run.
#include "game/game_world.h"
#include "simulation/runner_bots.h"

#include <cstdint>
#include <memory>

enum class PlayOutcome { Undecided, Touchdown, Tackle };

struct PlayResult {
    PlayOutcome outcome = PlayOutcome::Undecided;  // the play's first outcome
    float seconds = 0.0f;                          // time played when it was decided, else the whole time
    float furthestZ = 0.0f;                        // the runner's least z: how far towards the end zone he got
    int trucksCollected = 0;                       // power-ups picked up
    int trucksUsed = 0;                            // bursts started
};

// A play long enough for any runner to reach the end zone, or to be caught standing still.
inline constexpr float kPlaySimulationSeconds = 60.0f;

class PlaySimulation {
public:
    // The field of createSeededField(seed), the bot at the keys, frames of 1 / framesPerSecond seconds.
    PlaySimulation(std::uint32_t seed, RunnerBot bot, float framesPerSecond);

    // One frame as the game's loop runs it: the physics step with the rules, the bot's keys on what the
    // frame shows, the runner's control and the tacklers' scripts.
    void advanceFrame();
    // Frames until the play is decided or maxSeconds have been played; returns the result.
    PlayResult playOut(float maxSeconds = kPlaySimulationSeconds);

    const PlayResult& result() const { return outcome; }
    float secondsPlayed() const { return static_cast<float>(frames) * deltaSeconds; }
    const GameSession& session() const { return *game; }

private:
    std::unique_ptr<GameSession> game;
    RunnerBot bot;
    RunnerBotMemory memory;
    float deltaSeconds;
    std::int64_t frames = 0;
    PlayResult outcome;
};

// Plays the seed with the bot at the frame rate until decided or maxSeconds are played.
PlayResult simulatePlay(std::uint32_t seed, RunnerBot bot, float framesPerSecond,
                        float maxSeconds = kPlaySimulationSeconds);
