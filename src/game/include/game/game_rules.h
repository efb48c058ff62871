#pragma once
// The contact rules: touchdown, tackle and power-up pickup. Reports repeat for lasting contacts,
// so every rule acts on the first report of a play only: each outcome line and each pickup is written once.
#include "game/game_events.h"
#include "game/game_objects.h"
#include "game/play_state.h"
#include "physics/physics_world.h"

// Applies the rule for the pair, in either order, to the play, appending what happened to events; a power-up
// picked up leaves world (when there is one). Null objects and pairs with the ground are ignored.
void handleCollision(PlayState& play, GameEventList& events, PhysicsWorld* world, GameObject* a, GameObject* b);
