#pragma once
// Creation and teardown of the physics world and the game objects on the playing field.
// The field lies at y = -1 (the physics ground plane 0.4 lower), 53 wide and centred on x = 0;
// it runs from the start line z = 0 towards -z, and the end zone covers z from -100 to -120.
#include "enemy/enemy_controller.h"
#include "game/game_events.h"
#include "game/game_objects.h"
#include "game/play_state.h"
#include "game/score.h"
#include "physics/physics_world.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// The two placement generators, built once per run from the seeds and drawn on by every play, so that
// a run started from the same seeds places every play alike.
struct PlacementGenerators {
    std::mt19937 tacklers;
    std::mt19937 powerUps;
};

// The playing field: the physics world with every body and shape, and the objects the bodies stand for.
struct GameField {
    std::unique_ptr<PhysicsWorld> physicsWorld;  // made by start-up stage 1
    GameObjectList gameObjects;                  // declared after the world, so destroyed before it
    PlacementGenerators placementGenerators;
    std::chrono::steady_clock::time_point startTime;  // taken just before the player is created; the loop's clock
};

using EnemyControllerList = std::vector<std::unique_ptr<EnemyController>>;

// The rules' side of one run. Not movable: the collision handler holds its address.
struct GameSession {
    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    EnemyControllerList enemyControllers;  // first, so that the tacklers' Lua states go last
    PlayState play;
    GameEventList events;                  // this frame's events; cleared by the frame loop
    RunScore score;                        // the tally and the best; kept by the frame loop across plays
    GameField field;
};

// Seeds of the two Mersenne-twister generators that jitter the tacklers and place the power-ups.
struct PlacementSeeds {
    std::uint32_t tacklers = 0;
    std::uint32_t powerUps = 0;
};

// Two seeds from the system's random device.
PlacementSeeds randomPlacementSeeds();
// Two seeds spread from one number, the same for the same number in every run.
PlacementSeeds placementSeedsFrom(std::uint32_t seed);

// Creates and initialises the field's physics world and installs the collision handler, which applies the
// rules to the session's play and events; a failed start is reported with "Failed to initialize physics!" on
// standard error and leaves the world inert.
void createPhysicsWorld(GameSession& game);

// Appends the ground (gameObjects[0]) with its plane body.
void createGround(GameField& field);

// Builds the two placement generators from the seeds, takes startTime and appends the player, the forty
// tacklers with their controllers, the five power-ups and the end zone. Draws from the process-wide
// pseudo-random generator once per tackler.
void createFieldObjects(GameSession& game, PlacementSeeds seeds);

// Writes "New play", starts the play afresh (play = PlayState{}), puts the runner back at the start at
// rest and places the tacklers (each with a new controller whose Init_enemy runs) and the power-ups
// afresh, the placement generators going on from where the last play left them, and reports NewPlay.
// Needs the field of createFieldObjects and one controller per tackler; throws LuaError when an
// Init_enemy fails.
void startNewPlay(GameSession& game);
