#pragma once
// What the drawing is handed each frame: the game as the rules and the keys left it, read-only.
#include "game/game_events.h"
#include "game/game_objects.h"
#include "game/play_state.h"
#include "game/score.h"
#include "view/render_switches.h"

struct DrawnState {
    const PlayState& play;
    const GameObjectList& gameObjects;
    const RenderSwitches& switches;
    const GameEventList& events;  // this frame's events
    const RunScore& score;
};
