#pragma once
// Creation and teardown of the physics world and the game objects on the playing field.
// The field lies at y = -1 (the physics ground plane 0.4 lower), 53 wide and centred on x = 0;
// it runs from the start line z = 0 towards -z, and the end zone covers z from -100 to -120.
#include "enemy/enemy_controller.h"
#include "game/game_objects.h"
#include "physics/physics_world.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// Created by start-up stage 1, destroyed by shutdown stage 3.
extern std::unique_ptr<PhysicsWorld> physicsWorld;
// Taken just before the player is created; the frame loop measures time from it.
extern std::chrono::steady_clock::time_point startTime;

// Seeds of the two Mersenne-twister generators that jitter the tacklers and place the power-ups.
struct PlacementSeeds {
    std::uint32_t tacklers = 0;
    std::uint32_t powerUps = 0;
};

// Two seeds from the system's random device.
PlacementSeeds randomPlacementSeeds();
// Two seeds spread from one number, the same for the same number in every run.
PlacementSeeds placementSeedsFrom(std::uint32_t seed);

// Creates and initialises physicsWorld and installs the collision handler; a failed start is
// reported with "Failed to initialize physics!" on standard error and leaves the world inert.
void createPhysicsWorld();

// Appends the ground (gameObjects[0]) with its plane body.
void createGround();

// Builds the two placement generators from the seeds, takes startTime and appends the player, the forty
// tacklers with their controllers, the five power-ups and the end zone. Draws from the process-wide
// pseudo-random generator once per tackler.
void createFieldObjects(std::vector<std::unique_ptr<EnemyController>>& enemyControllers, PlacementSeeds seeds);

// Writes "New play", returns the game state to its start values, puts the runner back at the start at
// rest and places the tacklers (each with a new controller whose Init_enemy runs) and the power-ups
// afresh, the placement generators going on from where the last play left them. Needs the field of
// createFieldObjects and one controller per tackler; throws LuaError when an Init_enemy fails.
void startNewPlay(std::vector<std::unique_ptr<EnemyController>>& enemyControllers);

// Destroys every game object (shutdown stage 2).
void destroyGameObjects();
// Destroys physicsWorld with every body and shape it holds (shutdown stage 3).
void destroyPhysicsWorld();
