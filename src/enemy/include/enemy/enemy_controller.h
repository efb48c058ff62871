#pragma once
// One tackler's bridge to the tackler script, in a Lua state of its own.
// The script sees the base, math and string libraries and the host function
// set_enemy_position(velocityX, velocityZ); it may define Init_enemy(x, z) and
// Update_enemy(dt, playerX, playerZ, enemyX, enemyZ).
#include "enemy/lua_binding.h"

// Opened relative to the working directory when it is there (the game started two levels below a project
// tree), else found in the data root like every asset.
inline constexpr const char* kEnemyScriptPath = "../../scripts/enemy_control.lua";
inline constexpr const char* kEnemyScriptAssetPath = "scripts/enemy_control.lua";

class EnemyController {
public:
    // Loads the script (kEnemyScriptPath, else kEnemyScriptAssetPath in the data root) and runs Init_enemy(x, z). A script that cannot be loaded is reported on
    // standard error and leaves the controller inert; an error in Init_enemy throws LuaError.
    EnemyController(float x, float z);
    EnemyController(const EnemyController&) = delete;
    EnemyController& operator=(const EnemyController&) = delete;

    // Runs Update_enemy once; its errors are reported on standard error and the velocities kept.
    void update(float deltaSeconds, float playerX, float playerZ);

    LuaState lua;            // closed at once when the script cannot be loaded
    bool scriptLoaded = false;
    float x;                 // the tackler's x; the frame loop writes the body's x before every update
    float z;                 // likewise for z
    float velocityX = 0.0f;  // last values given by set_enemy_position, always finite
    float velocityZ = 0.0f;
};
