#include "game/game_state.h"

int truckMoves = 0;
float burstTimer = 0.0f;
bool truckKeyWasDown = false;
bool touchdownReached = false;
bool playerTackled = false;
std::set<int> collectedPowerUps;
glm::vec3 playerPosition{0.0f};

void resetGameState() {
    truckMoves = 0;
    burstTimer = 0.0f;
    truckKeyWasDown = false;
    touchdownReached = false;
    playerTackled = false;
    collectedPowerUps.clear();
    playerPosition = glm::vec3(0.0f);
}
