#include "enemy/enemy_controller.h"

#include <filesystem>
#include <iomanip>
#include <iostream>

namespace {
int setEnemyPosition(lua_State* state, void* context) {
    auto* controller = static_cast<EnemyController*>(context);
    // Missing arguments and values that are not numbers count as 0.
    controller->velocityX = static_cast<float>(lua_tonumberx(state, 1, nullptr));
    controller->velocityZ = static_cast<float>(lua_tonumberx(state, 2, nullptr));
    lua_settop(state, 0);
    return 0;
}
}  // namespace

EnemyController::EnemyController(float startX, float startZ) : x(startX), z(startZ) {
    openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String});
    setLuaHostFunction(lua.get(), "set_enemy_position", setEnemyPosition, this);
    std::cout << "cwd: " << ")" << std::quoted(std::filesystem::current_path().string()) << std::endl;
    try {
        runLuaFile(lua.get(), kEnemyScriptPath);
        scriptLoaded = true;
    } catch (const LuaError& error) {
        std::cerr << "Lua Error loading " << kEnemyScriptPath << ": " << error.what() << std::endl;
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
