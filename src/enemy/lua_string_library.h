#pragma once
// The string library and collectgarbage as a tackler's script sees them: every call ends within a bound
// known before it starts, because Lua runs the time budget's hook only between instructions and never
// inside one C function. Strings a function is given or makes are held to kLuaStringLimitBytes, counts
// are checked before any work, the pattern functions use the counting matcher of
// lua_pattern_matcher.h, and collectgarbage refuses a full collection.
#include <lua.hpp>

#include <cstddef>

// The longest string a library function takes or makes: a sixty-fourth of a state's memory limit. The
// slowest work linear in it, such as a gsub with a match at every byte, takes a few milliseconds here.
inline constexpr std::size_t kLuaStringLimitBytes = 256u << 10;

// The strings given to one string.format, together: "%q" writes up to four bytes for each of theirs,
// one at a time, about sixty nanoseconds a byte here.
inline constexpr std::size_t kLuaFormatLimitBytes = kLuaStringLimitBytes / 16;

// The longest chunk load compiles; the compiler takes about thirteen nanoseconds a byte here and,
// like any C function, cannot be stopped by the time budget meanwhile.
inline constexpr std::size_t kLuaChunkLimitBytes = kLuaStringLimitBytes / 4;

// Replaces the functions of the string table (the library opened under "string") with bounded ones.
void boundStringLibrary(lua_State* state);

// Replaces collectgarbage with one that refuses what could run unbounded inside the collector.
void boundCollectGarbage(lua_State* state);

// Raises unless the string argument at index is at most limitBytes long.
void checkLuaStringArgument(lua_State* state, int index, std::size_t limitBytes = kLuaStringLimitBytes);
