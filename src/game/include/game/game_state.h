#pragma once
// The state of a run that the frame loop, the player control, the collision handler and the
// frame rendering share. All of it starts at zero; start-up and test fixtures call resetGameState.
#include <glm/vec3.hpp>

#include <set>

extern int truckMoves;               // bursts still available; +1 per power-up picked up, -1 per burst
extern float burstTimer;             // seconds left of the current burst; tackles are ignored while > 0
extern bool truckKeyWasDown;         // whether F was down in the previous frame; written by the player control
extern bool touchdownReached;        // set by the collision handler; never reset during a run
extern bool playerTackled;           // set by the collision handler; never reset during a run
extern std::set<int> collectedPowerUps;  // ids of the power-ups picked up; read by the frame rendering
extern glm::vec3 playerPosition;     // the runner's position this frame; written by the frame loop

// Back to the start values.
void resetGameState();
