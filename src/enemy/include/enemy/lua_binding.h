#pragma once
// A thin layer over the Lua C API. Every call from the host into Lua is a protected call; its error
// is raised as a LuaError after the call has returned, because errors thrown out of unprotected
// calls leave a state unusable after a few hundred of them.
#include <lua.hpp>

#include <initializer_list>
#include <stdexcept>
#include <string>

// Text of a non-string error value, and of an error raised where no protected call is active.
inline constexpr const char* kLuaPanicMessage = "An unexpected error occurred and panic has been invoked";

// A Lua error seen by the host; what() is "lua: error: " followed by the Lua error message.
class LuaError : public std::runtime_error {
public:
    explicit LuaError(const std::string& message) : std::runtime_error("lua: error: " + message) {}
};

// Owns one Lua state; the state is closed on destruction.
class LuaState {
public:
    // A new state whose panic function raises LuaError; throws LuaError when no state can be made.
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* get() const { return state; }

private:
    lua_State* state;
};

enum class LuaLibrary { Base, Math, String };

// Opens the given standard libraries in order, each under its usual global name; raises LuaError.
void openLuaLibraries(lua_State* state, std::initializer_list<LuaLibrary> libraries);

// A host function: reads its arguments from the stack, returns the number of results it pushed.
// A std::exception it throws becomes a Lua error carrying what().
using LuaHostFunction = int (*)(lua_State* state, void* context);

// Sets the global `name` to a function that calls `function` with `context`.
void setLuaHostFunction(lua_State* state, const char* name, LuaHostFunction function, void* context);

// Loads the file (text or precompiled) and runs its top-level code, discarding its results;
// raises LuaError when the file cannot be read or its code fails. The stack is left as it was.
void runLuaFile(lua_State* state, const std::string& path);

// Calls the global `name` with the numbers, discarding results; false when the global is nil.
// Raises LuaError when the call fails, also when the global is not callable. The stack is left as it was.
bool callLuaGlobal(lua_State* state, const char* name, std::initializer_list<double> arguments);
