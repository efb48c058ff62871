#pragma once
// The game logic of one iteration of the real-time loop: physics with the contact rules, transforms,
// the runner's keys and the tacklers' scripts. It takes chosen time steps and keys, so it runs without
// a window; the loop itself, with the events and the frame's rendering, belongs to the run.
#include "enemy/enemy_controller.h"
#include "game/player_control.h"

#include <memory>
#include <vector>

inline constexpr int kMaxPhysicsSubSteps = 10;

// Steps the physics world (which reports contacts), reports them again, copies the transforms back.
void advancePhysics(float deltaSeconds);

// Sets every tackler's script input from its body, runs Update_enemy and applies the velocity it set,
// keeping the body's vertical velocity.
void updateTacklers(float deltaSeconds, glm::vec3 runnerPosition,
                    std::vector<std::unique_ptr<EnemyController>>& enemyControllers);

// Applies the keys to the runner, stores playerPosition and updates the tacklers.
void advanceRunnerAndTacklers(float deltaSeconds, PlayerKeys keys,
                              std::vector<std::unique_ptr<EnemyController>>& enemyControllers);

// One iteration's game logic without events or rendering.
void advanceGameLogic(float deltaSeconds, PlayerKeys keys,
                      std::vector<std::unique_ptr<EnemyController>>& enemyControllers);
