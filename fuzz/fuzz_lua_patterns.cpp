// Feeds arbitrary bytes to the tacklers' pattern functions: the first byte picks find, match, gmatch or
// gsub (and a plain find or a function replacement), the rest splits at its first 0xFF into a subject and
// a pattern. Every call must end, with results or a Lua error, within the matcher's step limit.
#include "lua_string_library.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
constexpr const char* kCalls[] = {
    "local s, p = ... return string.find(s, p)",
    "local s, p = ... return string.find(s, p, 2, true)",
    "local s, p = ... return string.match(s, p, -3)",
    "local s, p = ... local n = 0 for a in string.gmatch(s, p) do n = n + 1 end return n",
    "local s, p = ... return string.gsub(s, p, '<%0>')",
    "local s, p = ... return string.gsub(s, p, function(a) return a end, 5)",
    "local s, p = ... return string.gsub(s, p, {a = 'x'})",
    "local s, p = ... return string.rep(s, #p, p)",
};

lua_State* fuzzState() {
    static lua_State* const state = [] {
        lua_State* made = luaL_newstate();
        luaL_requiref(made, LUA_GNAME, luaopen_base, 1);
        luaL_requiref(made, LUA_STRLIBNAME, luaopen_string, 1);
        lua_settop(made, 0);
        boundStringLibrary(made);
        return made;
    }();
    return state;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    lua_State* state = fuzzState();
    const char* call = kCalls[data[0] % (sizeof(kCalls) / sizeof(kCalls[0]))];
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const std::size_t restSize = size - 1;
    const auto* split = static_cast<const char*>(std::memchr(rest, '\xff', restSize));
    const std::size_t subjectSize = split != nullptr ? static_cast<std::size_t>(split - rest) : restSize;
    if (luaL_loadstring(state, call) != LUA_OK) {
        __builtin_trap();
    }
    lua_pushlstring(state, rest, subjectSize);
    if (split != nullptr) {
        lua_pushlstring(state, split + 1, restSize - subjectSize - 1);
    } else {
        lua_pushliteral(state, "");
    }
    lua_pcall(state, 2, LUA_MULTRET, 0);
    lua_settop(state, 0);
    lua_gc(state, LUA_GCCOLLECT);
    return 0;
}
