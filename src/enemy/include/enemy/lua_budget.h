#pragma once
// Holds every call from the host into Lua to a budget of processor time. While a LuaBudgetScope lives, a
// timer on the thread's processor-time clock ticks; its signal handler counts the ticks of the call in
// progress and, once the call has used its budget, sets a hook that stops the script at its next
// instruction and at every one after it, so that pcall in the script cannot go on. A hook counting
// instructions would cost the interpreter a dispatch on every instruction of every call; this costs a
// few stores per call. The timer runs only inside scopes, so its signal interrupts the host's Lua work
// and nothing else (no window system, no graphics driver).
#include <lua.hpp>

// Processor time one call from the host into Lua may use, the functions it calls included: thousands of
// times what a tackler's update needs (under a microsecond), and only milliseconds of a runaway loop.
inline constexpr int kLuaProcessorMillisecondsPerCall = 3;

// Whether the call being watched on this thread has used its budget. Long work inside one host function,
// where no hook can run, polls this and fails the call itself (raiseLuaBudgetSpent) instead of finishing.
bool luaCallBudgetSpent();

// Raises the budget's error in the state, as the stop hook words it, placed at the script's calling line.
[[noreturn]] void raiseLuaBudgetSpent(lua_State* state);

// Arms the calling thread's watchdog for as long as it lives, unless an enclosing scope already has.
// Arming and disarming take a system call each, so a batch of calls shares one scope; a call made
// outside any scope arms its own. Throws LuaError when the watchdog cannot be started.
class LuaBudgetScope {
public:
    LuaBudgetScope();
    ~LuaBudgetScope();
    LuaBudgetScope(const LuaBudgetScope&) = delete;
    LuaBudgetScope& operator=(const LuaBudgetScope&) = delete;
};

// Holds the protected call on `state` made while it lives, inside a LuaBudgetScope, to
// kLuaProcessorMillisecondsPerCall; the state has no hook once it is gone. Calls may nest.
class LuaBudgetedCall {
public:
    explicit LuaBudgetedCall(lua_State* state);
    ~LuaBudgetedCall();
    LuaBudgetedCall(const LuaBudgetedCall&) = delete;
    LuaBudgetedCall& operator=(const LuaBudgetedCall&) = delete;

private:
    lua_State* state;
    lua_State* enclosingState;  // the call this one interrupts, resumed with its own count
    int enclosingTicks;
    bool enclosingStopped;
};
