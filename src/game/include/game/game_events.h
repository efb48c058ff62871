#pragma once
// What the rules report about one frame: the contact rules, the control step and a new play append here,
// and the frame loop clears the list before each frame's physics step, so whatever reads it after the
// step (the log, sound, the HUD) sees exactly this frame's events in the order they happened.
#include <glm/vec3.hpp>

#include <vector>

enum class GameEventKind { Touchdown, Tackle, PowerUpPickedUp, BurstStarted, NewPlay };

struct GameEvent {
    GameEventKind kind = GameEventKind::NewPlay;
    glm::vec3 position{0.0f};   // the power-up picked up, else the runner
    int truckMoves = 0;         // the truck moves left after the event
    float clockSeconds = 0.0f;  // the play clock when a touchdown or tackle happened
};

using GameEventList = std::vector<GameEvent>;
