// One Update_enemy call of the tackler script through the binding layer, with its processor-time
// budget and memory limit, against the same call made with the raw Lua C API and neither. The budget's
// timer is armed once around the loop, as the frame loop arms it once around a frame's updates; arming
// and disarming it is timed on its own. Run from two levels below the project root so the script is found.
#include "enemy/enemy_controller.h"
#include "enemy/lua_binding.h"
#include "support/output_capture.h"
#include "enemy/lua_budget.h"

#include <benchmark/benchmark.h>

#include <iostream>

namespace {
float velocityX = 0.0f;
float velocityZ = 0.0f;

int rawSetEnemyPosition(lua_State* state) {
    velocityX = static_cast<float>(lua_tonumberx(state, 1, nullptr));
    velocityZ = static_cast<float>(lua_tonumberx(state, 2, nullptr));
    lua_settop(state, 0);
    return 0;
}

// A state made with the raw API alone: the three libraries, the host function and the script.
lua_State* newRawState() {
    lua_State* state = luaL_newstate();
    luaL_requiref(state, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(state, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(state, LUA_STRLIBNAME, luaopen_string, 1);
    lua_settop(state, 0);
    lua_pushcfunction(state, rawSetEnemyPosition);
    lua_setglobal(state, "set_enemy_position");
    if (luaL_dofile(state, kEnemyScriptPath) != LUA_OK) {
        std::cerr << lua_tostring(state, -1) << std::endl;
    }
    lua_getglobal(state, "Init_enemy");
    lua_pushnumber(state, 2.0);
    lua_pushnumber(state, -30.0);
    lua_pcall(state, 2, 0, 0);
    lua_settop(state, 0);
    return state;
}

void BM_UpdateEnemyRawApi(benchmark::State& state) {
    lua_State* lua = newRawState();
    for (auto _ : state) {
        const int top = lua_gettop(lua);
        if (lua_getglobal(lua, "Update_enemy") != LUA_TNIL) {
            lua_pushnumber(lua, 1.0 / 60.0);
            lua_pushnumber(lua, 0.0);
            lua_pushnumber(lua, -25.0);
            lua_pushnumber(lua, 2.0);
            lua_pushnumber(lua, -30.0);
            lua_pcall(lua, 5, LUA_MULTRET, 0);
        }
        lua_settop(lua, top);
        benchmark::DoNotOptimize(velocityX);
    }
    lua_close(lua);
}
BENCHMARK(BM_UpdateEnemyRawApi);

void BM_UpdateEnemyBinding(benchmark::State& state) {
    OutputCapture quiet;
    EnemyController controller(2.0f, -30.0f);
    quiet.finish();
    const LuaBudgetScope budget;
    for (auto _ : state) {
        callLuaGlobal(controller.lua.get(), "Update_enemy", {1.0 / 60.0, 0.0, -25.0, 2.0, -30.0});
        benchmark::DoNotOptimize(controller.velocityX);
    }
}
BENCHMARK(BM_UpdateEnemyBinding);

void BM_UpdateEnemyController(benchmark::State& state) {
    OutputCapture quiet;
    EnemyController controller(2.0f, -30.0f);
    quiet.finish();
    const LuaBudgetScope budget;
    for (auto _ : state) {
        controller.update(1.0f / 60.0f, 0.0f, -25.0f);
        benchmark::DoNotOptimize(controller.velocityX);
    }
}
BENCHMARK(BM_UpdateEnemyController);

// What a frame pays for its budget scope: the timer armed and disarmed once.
void BM_BudgetScopeArmAndDisarm(benchmark::State& state) {
    for (auto _ : state) {
        const LuaBudgetScope budget;
    }
}
BENCHMARK(BM_BudgetScopeArmAndDisarm);

// How long an update that never returns runs before its processor-time budget stops it.
void BM_RunawayUpdateStopped(benchmark::State& state) {
    LuaState lua;
    openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String});
    if (luaL_dostring(lua.get(), "function Update_enemy() local n = 0 while true do n = n + 1 end end") != LUA_OK) {
        std::cerr << lua_tostring(lua.get(), -1) << std::endl;
    }
    for (auto _ : state) {
        try {
            callLuaGlobal(lua.get(), "Update_enemy", {});
        } catch (const LuaError&) {
        }
    }
}
BENCHMARK(BM_RunawayUpdateStopped)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
