#pragma once
// The runner's control: a pure step from (state, keys) and a thin shell around the player body.
// The damping is applied once per frame, so the top speed with W held is 750 * deltaSeconds per second.
#include <glm/vec3.hpp>

struct GLFWwindow;

// The keys the runner reacts to, as polled this frame.
struct PlayerKeys {
    bool left = false;     // A: -x
    bool right = false;    // D: +x
    bool back = false;     // S: +z
    bool forward = false;  // W: -z, towards the end zone
    bool up = false;       // J: +y
    bool down = false;     // K: -y
    bool truck = false;    // F: a truck burst on a fresh press
};

struct RunnerControl {
    glm::vec3 velocity{0.0f};
    int truckMoves = 0;
    float burstTimer = 0.0f;
    bool truckKeyWasDown = false;
};

struct RunnerControlStep {
    RunnerControl control;
    bool burstStarted = false;  // this frame spent a truck move
};

inline constexpr float kRunnerAcceleration = 150.0f;      // units per second per second per key
inline constexpr float kRunnerDampingPerFrame = 0.8f;     // velocity kept per frame outside a burst
inline constexpr float kBurstSeconds = 0.3f;
inline constexpr float kBurstAcceleration = -1500.0f;     // along z, for the one frame the burst starts

// Reads the seven keys; the only window-system call of the player control.
PlayerKeys readPlayerKeys(GLFWwindow* window);

// The control one frame later; no window system, no physics.
RunnerControlStep nextRunnerControl(RunnerControl control, PlayerKeys keys, float deltaSeconds);

// Applies the keys to the player body (gameObjects[1]) and the burst state, writing
// "Truck burst used! Remaining trucks: " when a burst starts; returns the body's position before the change.
glm::vec3 applyPlayerControl(float deltaSeconds, PlayerKeys keys);
