/*
 * Turns contact reports from the physics world into changes to the play and entries in the event
 * list. handleCollision sorts the pair into the runner and the other object, whose type picks the
 * rule. Flags and a set of ids kept in the play absorb repeated reports, so they start afresh with
 * each new play.
 */
#include "game/game_rules.h"

#include "core/log.h"
#include "game/score.h"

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
void decideOutcome(PlayState& play, GameEventList& events, bool& reached, Outcome outcome, const GameObject& player,
                   const char* line) {
    if (reached) {
        return;
    }
    reached = true;
    // Touchdown and tackle have separate flags, so both can happen in one play. A tackle after a
    // touchdown still logs its line and appends its event, but firstOutcome stays Touchdown and no
    // second score line is written.
    const bool first = play.firstOutcome == Outcome::None;
    if (first) {
        play.firstOutcome = outcome;
    }
    LOG_INFO(kSourceMain, line);
    if (first) {
        LOG_INFO(kSourceMain, outcomeScoreLine(outcome, play.clockSeconds, player.position));
    }
    const GameEventKind kind = outcome == Outcome::Touchdown ? GameEventKind::Touchdown : GameEventKind::Tackle;
    events.push_back({kind, player.position, play.truckMoves, play.clockSeconds});
}

void pickUpPowerUp(PlayState& play, GameEventList& events, PhysicsWorld* world, GameObject& powerUp) {
    // insert reports false for an id already held, so a repeated contact adds no second truck
    // move.
    if (!play.collectedPowerUps.insert(powerUp.id).second) {
        return;
    }
    play.truckMoves += 1;
    std::cout << "Power-up collected! Truck moves: " << play.truckMoves << std::endl;
    events.push_back({GameEventKind::PowerUpPickedUp, powerUp.position, play.truckMoves});
    if (world != nullptr) {
        world->removeBody(powerUp.rigidBody);
    }
}
}  // namespace

void handleCollision(PlayState& play, GameEventList& events, PhysicsWorld* world, GameObject* a, GameObject* b) {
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
            decideOutcome(play, events, play.touchdownReached, Outcome::Touchdown, *player, "You Reached the Endzone!");
            break;
        case ObjectType::Enemy:
            // Returns before playerTackled is set, so a contact that outlasts the burst still
            // tackles on its next report.
            if (play.burstTimer > 0.0f) {
                return;
            }
            decideOutcome(play, events, play.playerTackled, Outcome::Tackle, *player, "GAME OVER");
            break;
        case ObjectType::PowerUp:
            pickUpPowerUp(play, events, world, *other);
            break;
        default:
            break;
    }
}
