#pragma once
// The contact rules: touchdown, tackle and power-up pickup. Reports repeat for lasting contacts,
// so every rule acts on the first report of a play only: each outcome line and each pickup is written once.
#include "game/game_objects.h"

// Applies the rule for the pair, in either order; null objects and pairs with the ground are ignored.
void handleCollision(GameObject* a, GameObject* b);
