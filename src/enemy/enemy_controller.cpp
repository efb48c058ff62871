#include "enemy/enemy_controller.h"

#include "core/asset_path.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>

namespace {
// Missing arguments, values that are not numbers and numbers that are no finite float count as 0: a
// NaN velocity would make the tackler's position NaN for good, an infinite one would freeze him.
float velocityArgument(lua_State* state, int index) {
    const double velocity = lua_tonumberx(state, index, nullptr);
    return std::isfinite(velocity) && std::abs(velocity) <= std::numeric_limits<float>::max()
               ? static_cast<float>(velocity)
               : 0.0f;
}

int setEnemyPosition(lua_State* state, void* context) {
    auto* controller = static_cast<EnemyController*>(context);
    controller->velocityX = velocityArgument(state, 1);
    controller->velocityZ = velocityArgument(state, 2);
    lua_settop(state, 0);
    return 0;
}
}  // namespace

EnemyController::EnemyController(float startX, float startZ) : x(startX), z(startZ) {
    openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String});
    setLuaHostFunction(lua.get(), "set_enemy_position", setEnemyPosition, this);
    std::cout << "cwd: " << ")" << std::quoted(std::filesystem::current_path().string()) << std::endl;
    const std::string scriptPath = findWorkingDirectoryOrAssetFile(kEnemyScriptPath, kEnemyScriptAssetPath);
    try {
        runLuaFile(lua.get(), scriptPath);
        scriptLoaded = true;
    } catch (const LuaError& error) {
        std::cerr << "Lua Error loading " << scriptPath << ": " << error.what() << std::endl;
        // The state is never called again; closing it gives back all the failed run took, also what
        // it stored in globals or the frames of a deep recursion, which a collection would not.
        lua.close();
    }
    if (scriptLoaded) {
        callLuaGlobal(lua.get(), "Init_enemy", {x, z});
    }
}

void EnemyController::update(float deltaSeconds, float playerX, float playerZ) {
    if (!scriptLoaded) {
        return;
    }
    try {
        callLuaGlobal(lua.get(), "Update_enemy", {deltaSeconds, playerX, playerZ, x, z});
    } catch (const LuaError& error) {
        std::cerr << "Enemy Lua Update Error: " << error.what() << std::endl;
    }
}
