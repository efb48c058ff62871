#pragma once
// The error of a Lua call as the enemy tests check it.
#include "enemy/lua_binding.h"

#include <initializer_list>
#include <string>

// The text of the LuaError that calling the global raises, or "" when it raises none.
inline std::string errorOfCalling(lua_State* state, const char* name, std::initializer_list<double> arguments = {}) {
    try {
        callLuaGlobal(state, name, arguments);
    } catch (const LuaError& error) {
        return error.what();
    }
    return "";
}
