#pragma once
// The state of a play that the frame loop, the player control, the collision handler, the key callback
// and the frame rendering share. All of it starts at zero; start-up, every new play and test fixtures
// call resetGameState.
#include <glm/vec3.hpp>

#include <set>

// The outcomes of a play; only the first one decides what the banner shows.
enum class Outcome { None, Touchdown, Tackle };

extern int truckMoves;               // bursts still available; +1 per power-up picked up, -1 per burst
extern float burstTimer;             // seconds left of the current burst; tackles are ignored while > 0
extern bool truckKeyWasDown;         // whether F was down in the previous frame; written by the player control
extern bool touchdownReached;        // set by the collision handler; reset only by a new play
extern bool playerTackled;           // set by the collision handler; reset only by a new play
extern Outcome firstOutcome;         // None until the collision handler sets one of the two flags above
extern std::set<int> collectedPowerUps;  // ids of the power-ups picked up; read by the frame rendering
extern glm::vec3 playerPosition;     // the runner's position this frame; written by the frame loop
extern bool gamePaused;              // toggled by releasing P; while true the frame loop moves nothing
extern bool newPlayRequested;        // set by releasing R; the frame loop starts the new play after polling

// Back to the start values of a play (also unpaused, no new play pending).
void resetGameState();
