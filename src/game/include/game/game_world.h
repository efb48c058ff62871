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

// Creates and initialises physicsWorld and installs the collision handler; a failed start is
// reported with "Failed to initialize physics!" on standard error and leaves the world inert.
void createPhysicsWorld();

// Appends the ground (gameObjects[0]) with its plane body.
void createGround();

// Takes startTime and appends the player, the forty tacklers with their controllers, the five
// power-ups and the end zone. Draws from the process-wide pseudo-random generator once per tackler.
void createFieldObjects(std::vector<std::unique_ptr<EnemyController>>& enemyControllers, PlacementSeeds seeds);

// Destroys every game object (shutdown stage 2).
void destroyGameObjects();
// Destroys physicsWorld with every body and shape it holds (shutdown stage 3).
void destroyPhysicsWorld();
