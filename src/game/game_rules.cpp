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
            LOG_INFO(kSourceMain, "You Reached the Endzone!");
            touchdownReached = true;
            break;
        case ObjectType::Enemy:
            if (burstTimer > 0.0f) {
                return;
            }
            LOG_INFO(kSourceMain, "GAME OVER");
            playerTackled = true;
            break;
        case ObjectType::PowerUp:
            pickUpPowerUp(*other);
            break;
        default:
            break;
    }
}
