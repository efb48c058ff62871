#pragma once
// The runner's control: a pure step from (state, keys, time step) and a thin shell around the player body.
// The control was tuned at 60 frames per second: each 1/60 s the velocity keeps 0.8 of itself and a held
// key adds 150 / 60 units per second. The step applies that law for any time step in closed form, so
// holding a key for the same time gives the same velocity at every frame rate (top speed 12.5 units per
// second per axis), and at 1/60 s it is exactly the per-frame law.
#include "game/game_events.h"
#include "game/game_objects.h"
#include "game/play_state.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// The keys the runner reacts to, as polled this frame, with the pad's steering and the presses latched since
// the previous frame.
struct PlayerKeys {
    bool left = false;     // A: -x
    bool right = false;    // D: +x
    bool back = false;     // S: +z
    bool forward = false;  // W: -z, towards the end zone
    bool up = false;       // J: +y
    bool down = false;     // K: -y
    bool truck = false;    // F: a truck burst on a fresh press
    int truckPresses = 0;  // presses of F or the pad's A since the last frame; each asks for one burst
    glm::vec2 padSteer{0.0f};  // the pad's stick and d-pad: x across, y along the field (z), each -1 to 1
};

struct RunnerControl {
    glm::vec3 velocity{0.0f};
    int truckMoves = 0;
    float burstTimer = 0.0f;
    bool truckKeyWasDown = false;
    int truckPressesPending = 0;  // presses not yet spent: one burst per frame, the rest in the next frames
};

struct RunnerControlStep {
    RunnerControl control;
    bool burstStarted = false;  // this frame spent a truck move
};

inline constexpr float kControlFrameSeconds = 1.0f / 60.0f;  // the frame the damping is counted in
inline constexpr float kRunnerAcceleration = 150.0f;         // units per second per second per key, from rest
inline constexpr float kRunnerDampingPerControlFrame = 0.8f;  // velocity kept per 1/60 s outside a burst
// The speed a held key settles at: where the damping takes away what the key adds.
inline constexpr float kRunnerTopSpeed =
    kRunnerAcceleration * kControlFrameSeconds / (1.0f - kRunnerDampingPerControlFrame);
inline constexpr float kBurstSeconds = 0.3f;                 // undamped and immune to tackles
inline constexpr float kBurstVelocityChange = -25.0f;        // along z, once: 1500 units/s² for one 1/60 s frame

// The control deltaSeconds later; no window system, no physics. A burst covers the first 0.3 s after
// the frame it starts in, even when that time ends within a frame. A burst starts on a press latched since
// the last frame or on F found down after a frame it was up; each frame spends at most one press, so two
// presses between two frames start two bursts, one frame apart. Keys and pad add up per axis and push no
// harder than one key.
RunnerControlStep nextRunnerControl(RunnerControl control, PlayerKeys keys, float deltaSeconds);

// Applies the keys to the runner's body and the play's burst state (its pending presses included), writing "Truck burst used! Remaining
// trucks: " and reporting BurstStarted when a burst starts; returns the body's position before the change.
glm::vec3 applyPlayerControl(PlayState& play, GameEventList& events, GameObject& runner, float deltaSeconds,
                             PlayerKeys keys);
