#pragma once
// The game logic of one iteration of the real-time loop: physics with the contact rules, transforms,
// the runner's keys and the tacklers' scripts. It takes chosen time steps and keys, so it runs without
// a window; the loop itself, with the events and the frame's rendering, belongs to the run.
#include "enemy/enemy_controller.h"
#include "game/game_world.h"
#include "game/player_control.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// A frame longer than this counts as this long: a stall must not carry the runner across the field.
inline constexpr float kMaxFrameSeconds = 0.5f;
// The farthest one physics sub-step may carry the runner: well under the 1.2 units that a head-on pass
// through a tackler (1 wide) or a power-up takes with the runner's capsule (0.2 wide).
inline constexpr float kMaxRunnerStepDistance = 0.5f;

// The time step the game logic advances by for a frame that took frameSeconds.
float gameStepSeconds(double frameSeconds);

// The loop's clock: frame times from the steady clock, less the frames that started paused.
struct FrameClock {
    std::chrono::steady_clock::time_point start;          // startTime
    std::chrono::steady_clock::time_point previousFrame;  // when the previous frame started
    std::chrono::steady_clock::duration pausedTime{0};    // the time of every frame that started paused
};

struct FrameTime {
    float deltaSeconds = 0.0f;             // the game's step for this frame; 0 for a paused frame
    std::int64_t elapsedMilliseconds = 0;  // time played since the start, whole milliseconds, for the shaders
};

// Advances the clock to a frame starting at now. A paused frame's time is not played, so neither that
// frame nor the first one after it moves the game by the time spent paused.
FrameTime tickFrameClock(FrameClock& clock, std::chrono::steady_clock::time_point now, bool paused);
// Takes time the game stood still between two frames (a minimised window) out of play, like paused time.
void holdFrameClock(FrameClock& clock, std::chrono::steady_clock::duration stoodStill);

struct PhysicsSubSteps {
    float seconds = 1.0f / 60.0f;  // each sub-step
    int maxCount = 1;              // enough to cover the whole time step and the world's carried-over time
};

// 1/60 s, halved until a sub-step carries the runner at runnerSpeed no farther than kMaxRunnerStepDistance.
PhysicsSubSteps choosePhysicsSubSteps(float deltaSeconds, float runnerSpeed);

// Advances the play clock, then steps the field's physics world over the whole time step, which reports
// contacts after every sub-step (the rules then change the play and append to the events), and copies the
// transforms back.
void advancePhysics(GameSession& game, float deltaSeconds);

// Sets every tackler's script input from its body, runs Update_enemy and applies the velocity it set,
// keeping the body's vertical velocity.
void updateTacklers(GameObjectList& gameObjects, float deltaSeconds, glm::vec3 runnerPosition,
                    EnemyControllerList& enemyControllers);

// Applies the keys to the runner (any key held marks the runner as moved), stores playerPosition and
// updates the tacklers.
void advanceRunnerAndTacklers(GameSession& game, float deltaSeconds, PlayerKeys keys);

// One iteration's game logic without window events or rendering.
void advanceGameLogic(GameSession& game, float deltaSeconds, PlayerKeys keys);
