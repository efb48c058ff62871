#pragma once
// The state of one play, shared by the frame loop, the player control, the contact rules and the drawing.
// A new play is `play = PlayState{}`; the run owns the one instance and hands it down by reference.
#include <glm/vec3.hpp>

#include <set>

// The outcomes of a play; only the first one decides what the banner shows.
enum class Outcome { None, Touchdown, Tackle };

struct PlayState {
    int truckMoves = 0;                   // bursts still available; +1 per power-up picked up, -1 per burst
    float burstTimer = 0.0f;              // seconds left of the current burst; tackles are ignored while > 0
    bool truckKeyWasDown = false;         // whether F was down in the previous frame; written by the player control
    int truckPressesPending = 0;          // latched presses of F or the pad's A not yet spent; the player control's
    bool touchdownReached = false;        // set by the collision handler; reset only by a new play
    bool playerTackled = false;           // set by the collision handler; reset only by a new play
    Outcome firstOutcome = Outcome::None;  // None until the collision handler sets one of the two flags above
    std::set<int> collectedPowerUps;      // ids of the power-ups picked up; read by the frame rendering
    glm::vec3 playerPosition{0.0f};       // the runner's position this frame; written by the frame loop
    bool paused = false;                  // toggled by the pause command; while true the frame loop moves nothing
    float clockSeconds = 0.0f;            // game time played; advanced by the frame loop until the first outcome
    bool runnerMoved = false;             // a run or truck key was held; set by the frame loop, read by the start card
};
