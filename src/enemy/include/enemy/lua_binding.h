#pragma once
// A thin layer over the Lua C API. Every call from the host into Lua is a protected call; its error
// is raised as a LuaError after the call has returned, because errors thrown out of unprotected
// calls leave a state unusable after a few hundred of them. Each call has a budget of processor time
// (enemy/lua_budget.h) and each state a memory limit, so that no script can hang the host or exhaust
// its memory: going past either is an ordinary Lua error of that call.
#include <lua.hpp>

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>

// Text of a non-string error value, and of an error raised where no protected call is active.
inline constexpr const char* kLuaPanicMessage = "An unexpected error occurred and panic has been invoked";

// Bytes of a Lua error message the host keeps: an error line stays readable however long the text a
// script raised, which could be a megabyte every frame.
inline constexpr std::size_t kLuaErrorTextBytes = 1024;

// Bytes a state may hold at once: hundreds of times what a tackler's script needs (under 30 KiB with
// the libraries), and forty states at this limit take 640 MiB.
inline constexpr std::size_t kLuaMemoryLimitBytes = 16u << 20;

// A Lua error seen by the host; what() is "lua: error: " followed by the Lua error message, cut to
// kLuaErrorTextBytes and then ending in "…".
class LuaError : public std::runtime_error {
public:
    explicit LuaError(const std::string& message) : std::runtime_error("lua: error: " + message) {}
};

// What a state's allocator has handed out, against its limit.
struct LuaMemory {
    std::size_t usedBytes = 0;
    std::size_t limitBytes = kLuaMemoryLimitBytes;
};

// Owns one Lua state; the state is closed on destruction.
class LuaState {
public:
    // A new state that may hold kLuaMemoryLimitBytes and whose panic function raises LuaError;
    // throws LuaError when no state can be made.
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Closes the state now and gives back everything it holds; get() is null afterwards.
    void close();

    lua_State* get() const { return state; }
    std::size_t memoryInUseBytes() const { return memory.usedBytes; }

private:
    LuaMemory memory;  // the allocator keeps a pointer to it, so the state cannot move
    lua_State* state;
};

enum class LuaLibrary { Base, Math, String };

// Opens the given standard libraries in order, each under its usual global name. The base library has no
// loadfile or dofile, its load takes text chunks from strings only, its collectgarbage runs no full
// collection and its setmetatable refuses finalizers; the string library's functions are bounded
// (lua_string_library.h). Raises LuaError.
void openLuaLibraries(lua_State* state, std::initializer_list<LuaLibrary> libraries);

// A host function: reads its arguments from the stack, returns the number of results it pushed.
// A std::exception it throws becomes a Lua error carrying what().
using LuaHostFunction = int (*)(lua_State* state, void* context);

// Sets the global `name` to a function that calls `function` with `context`.
void setLuaHostFunction(lua_State* state, const char* name, LuaHostFunction function, void* context);

// Loads the file as text and runs its top-level code, discarding its results; raises LuaError when
// the file cannot be read ("cannot open <path>: <reason>", also for a file that is no regular file or larger
// than 4 MiB), is precompiled or its code fails. The stack is left as it was.
void runLuaFile(lua_State* state, const std::string& path);

// Calls the global `name` with the numbers, discarding results; false when the global is nil.
// Raises LuaError when the call fails, also when the global is not callable. The stack is left as it was.
bool callLuaGlobal(lua_State* state, const char* name, std::initializer_list<double> arguments);
