/*
 * Defines the shared play variables; resetGameState repeats each initial value, so a new variable
 * needs a line there too or it keeps its old value across resets.
 */
#include "game/game_state.h"

int truckMoves = 0;
float burstTimer = 0.0f;
bool truckKeyWasDown = false;
bool touchdownReached = false;
bool playerTackled = false;
Outcome firstOutcome = Outcome::None;
std::set<int> collectedPowerUps;
glm::vec3 playerPosition{0.0f};
bool gamePaused = false;
bool newPlayRequested = false;

void resetGameState() {
    truckMoves = 0;
    burstTimer = 0.0f;
    truckKeyWasDown = false;
    touchdownReached = false;
    playerTackled = false;
    firstOutcome = Outcome::None;
    collectedPowerUps.clear();
    playerPosition = glm::vec3(0.0f);
    gamePaused = false;
    newPlayRequested = false;
}
