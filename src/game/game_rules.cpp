#include "game/game_rules.h"

#include "core/log.h"
#include "game/game_state.h"
#include "game/game_world.h"

#include <iostream>

namespace {
// The object of the pair with this type, or null.
GameObject* withType(GameObject* a, GameObject* b, ObjectType type) {
    if (a->type == type) {
        return a;
    }
    return b->type == type ? b : nullptr;
}

// A lasting contact is reported many times a frame, so only the first report of a play counts.
void decideOutcome(bool& reached, Outcome outcome, const char* line) {
    if (reached) {
        return;
    }
    reached = true;
    if (firstOutcome == Outcome::None) {
        firstOutcome = outcome;
    }
    LOG_INFO(kSourceMain, line);
}

void pickUpPowerUp(GameObject& powerUp) {
    if (!collectedPowerUps.insert(powerUp.id).second) {
        return;
    }
    truckMoves += 1;
    std::cout << "Power-up collected! Truck moves: " << truckMoves << std::endl;
    if (physicsWorld) {
        physicsWorld->removeBody(powerUp.rigidBody);
    }
}
}  // namespace

void handleCollision(GameObject* a, GameObject* b) {
    if (a == nullptr || b == nullptr) {
        return;
    }
    if (a->type == ObjectType::Ground || b->type == ObjectType::Ground) {
        return;
    }
    GameObject* player = withType(a, b, ObjectType::Player);
    if (player == nullptr) {
        return;
    }
    GameObject* other = player == a ? b : a;
    switch (other->type) {
        case ObjectType::Endzone:
            decideOutcome(touchdownReached, Outcome::Touchdown, "You Reached the Endzone!");
            break;
        case ObjectType::Enemy:
            if (burstTimer > 0.0f) {
                return;
            }
            decideOutcome(playerTackled, Outcome::Tackle, "GAME OVER");
            break;
        case ObjectType::PowerUp:
            pickUpPowerUp(*other);
            break;
        default:
            break;
    }
}
