#include "enemy/lua_budget.h"

#include "enemy/lua_binding.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {
// The kernel delivers a processor-time timer's ticks only at its own scheduler ticks, a few milliseconds
// apart, and reports the ones in between as overruns; a fine interval keeps the count exact all the same.
constexpr long kTickNanoseconds = 250'000;
constexpr long long kBudgetTicks = kLuaProcessorMillisecondsPerCall * 1'000'000LL / kTickNanoseconds;
static_assert(kBudgetTicks * kTickNanoseconds == kLuaProcessorMillisecondsPerCall * 1'000'000LL);

// The watched call, per thread. Written by the thread itself and read and written by the tick handler,
// which interrupts that thread only; lock-free atomics and signal fences are all they need.
static_assert(std::atomic<lua_State*>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);
constinit thread_local std::atomic<lua_State*> watchedState{nullptr};  // null between calls
constinit thread_local std::atomic<int> watchedTicks{0};              // ticks the call has used
constinit thread_local std::atomic<bool> skipNextTicks{false};        // the next signal's ticks are not counted
constinit thread_local std::atomic<bool> watchedCallStopped{false};   // the handler has set the stop hook
constinit thread_local int armedScopes = 0;                           // LuaBudgetScopes alive on the thread

constexpr const char* kBudgetSpentFormat = "the script ran for more than %d ms of processor time in one call";

// Runs once the call has used its budget, and at every instruction after that, so that a script which
// catches the error with pcall cannot go on running.
void stopRunawayScript(lua_State* state, lua_Debug* debug) {
    lua_getinfo(state, "Sl", debug);
    lua_pushfstring(state, "%s:%d: ", debug->short_src, debug->currentline);
    lua_pushfstring(state, kBudgetSpentFormat, kLuaProcessorMillisecondsPerCall);
    lua_concat(state, 2);
    lua_error(state);
}

// Only lock-free atomics and lua_sethook, which Lua allows from a signal handler.
void countTick(int, siginfo_t* info, void*) {
    lua_State* state = watchedState.load(std::memory_order_relaxed);
    if (state == nullptr || info->si_code != SI_TIMER || watchedCallStopped.load(std::memory_order_relaxed)) {
        return;
    }
    if (skipNextTicks.load(std::memory_order_relaxed)) {
        // Some of the ticks this signal reports may have passed before the call began or resumed, so
        // they are not counted: no call is stopped before it has used its whole budget.
        skipNextTicks.store(false, std::memory_order_relaxed);
        return;
    }
    const long long used = watchedTicks.load(std::memory_order_relaxed) + 1LL + info->si_overrun;
    if (used <= kBudgetTicks) {
        watchedTicks.store(static_cast<int>(used), std::memory_order_relaxed);
        return;
    }
    watchedCallStopped.store(true, std::memory_order_relaxed);
    lua_sethook(state, stopRunawayScript, LUA_MASKCOUNT, 1);
}

[[noreturn]] void failToStart(const char* step) {
    throw LuaError(std::string("cannot limit the script's processor time: ") + step + ": " + std::strerror(errno));
}

// A real-time signal of its own: each of the standard signals already means something else.
int tickSignal() { return SIGRTMIN; }

void installTickHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = countTick;
        action.sa_flags = SA_SIGINFO | SA_RESTART;  // a file read by the script goes on after a tick
        sigemptyset(&action.sa_mask);
        if (sigaction(tickSignal(), &action, nullptr) != 0) {
            failToStart("sigaction");
        }
        return true;
    }();
    (void)installed;
}

// The thread's timer on its own processor-time clock, signalling that thread only; made on first use.
class TickTimer {
public:
    TickTimer() {
        installTickHandler();
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = tickSignal();
#ifdef sigev_notify_thread_id
        event.sigev_notify_thread_id = gettid();
#else
        event._sigev_un._tid = gettid();
#endif
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer) != 0) {
            failToStart("timer_create");
        }
    }
    ~TickTimer() { timer_delete(timer); }
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    void arm() {
        const itimerspec ticking{{0, kTickNanoseconds}, {0, kTickNanoseconds}};
        if (timer_settime(timer, 0, &ticking, nullptr) != 0) {
            failToStart("timer_settime");
        }
    }
    void disarm() {
        const itimerspec stopped{};
        timer_settime(timer, 0, &stopped, nullptr);
    }

private:
    timer_t timer;
};

TickTimer& threadTimer() {
    thread_local TickTimer timer;
    return timer;
}
}  // namespace

bool luaCallBudgetSpent() {
    return watchedState.load(std::memory_order_relaxed) != nullptr &&
           watchedCallStopped.load(std::memory_order_relaxed);
}

void raiseLuaBudgetSpent(lua_State* state) {
    luaL_error(state, kBudgetSpentFormat, kLuaProcessorMillisecondsPerCall);
    std::abort();  // luaL_error does not return
}

LuaBudgetScope::LuaBudgetScope() {
    if (armedScopes == 0) {
        threadTimer().arm();
    }
    ++armedScopes;
}

LuaBudgetScope::~LuaBudgetScope() {
    if (--armedScopes == 0) {
        threadTimer().disarm();
    }
}

LuaBudgetedCall::LuaBudgetedCall(lua_State* callState)
    : state(callState), enclosingState(watchedState.load(std::memory_order_relaxed)) {
    watchedState.store(nullptr, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    enclosingTicks = watchedTicks.load(std::memory_order_relaxed);
    enclosingStopped = watchedCallStopped.load(std::memory_order_relaxed);
    watchedTicks.store(0, std::memory_order_relaxed);
    skipNextTicks.store(true, std::memory_order_relaxed);
    watchedCallStopped.store(false, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    watchedState.store(state, std::memory_order_relaxed);
}

LuaBudgetedCall::~LuaBudgetedCall() {
    watchedState.store(nullptr, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Most calls end long before their budget, and then the state never had a hook to take off.
    if (watchedCallStopped.load(std::memory_order_relaxed)) {
        lua_sethook(state, nullptr, 0, 0);
    }
    watchedTicks.store(enclosingTicks, std::memory_order_relaxed);
    skipNextTicks.store(true, std::memory_order_relaxed);
    watchedCallStopped.store(enclosingStopped, std::memory_order_relaxed);
    if (enclosingStopped) {
        lua_sethook(enclosingState, stopRunawayScript, LUA_MASKCOUNT, 1);  // it may share this call's state
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    watchedState.store(enclosingState, std::memory_order_relaxed);
}
