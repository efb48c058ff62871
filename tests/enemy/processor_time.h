#pragma once
// Host functions for scripts that take processor time on purpose, to test the budget of a call.
#include <lua.hpp>

#include <ctime>

// Processor time the calling thread has used, in milliseconds.
inline double threadProcessorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// spend(milliseconds): works in the host until the thread has used that much more processor time.
inline int spendProcessorTime(lua_State* state, void*) {
    const double until = threadProcessorMilliseconds() + lua_tonumberx(state, 1, nullptr);
    while (threadProcessorMilliseconds() < until) {
    }
    return 0;
}

// wait_for_stop(): works in the host until the call has used its budget and the stop hook is set, so
// that it ends however long the budget takes to run out.
inline int waitForStop(lua_State* state, void*) {
    while (lua_gethook(state) == nullptr) {
    }
    return 0;
}
