#include "enemy/lua_budget.h"

#include "enemy/lua_binding.h"
#include "enemy/processor_time.h"
#include "enemy/lua_call_error.h"
#include "enemy/script_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
using testing::MatchesRegex;

// Two thirds of a call's budget, in milliseconds, spent in ten steps of host work.
const std::string kMostOfABudget =
    "for step = 1, 10 do spend(" + std::to_string(kLuaProcessorMillisecondsPerCall * 2.0 / 30) + ") end";
const std::string kBudgetMessage = "the script ran for more than 3 ms of processor time in one call";

// A state with the three libraries and the host functions spend and wait_for_stop.
class LuaBudget : public testing::Test {
protected:
    void SetUp() override {
        openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String});
        setLuaHostFunction(lua.get(), "spend", spendProcessorTime, nullptr);
        setLuaHostFunction(lua.get(), "wait_for_stop", waitForStop, nullptr);
    }

    LuaState lua;
};

// Calls that each take most of a budget all finish, loading the file, one by one and many in one scope:
// each starts with the whole budget, however much the calls before it used.
TEST_F(LuaBudget, EachCallHasTheWholeBudget) {
    ScriptFolder folder(kMostOfABudget + "\nfunction Init_enemy() " + kMostOfABudget +
                        " end\nfunction Update_enemy() " + kMostOfABudget + " end");
    runLuaFile(lua.get(), "../../scripts/enemy_control.lua");
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(errorOfCalling(lua.get(), "Init_enemy"), "") << call;
    }
    const LuaBudgetScope frame;
    for (int call = 0; call < 6; ++call) {
        EXPECT_EQ(errorOfCalling(lua.get(), "Update_enemy"), "") << call;
    }
}

// Host work that outlasts the budget stops the script at its next instruction.
TEST_F(LuaBudget, HostWorkPastTheBudgetStopsTheScriptWhenItGoesOn) {
    luaL_dostring(lua.get(), "function outlast()\n  wait_for_stop()\n  reached = true\nend");
    EXPECT_THAT(errorOfCalling(lua.get(), "outlast"), MatchesRegex("lua: error: .*:3: " + kBudgetMessage));
    EXPECT_EQ(lua_getglobal(lua.get(), "reached"), LUA_TNIL);
}

// A call that used its budget in the host and ended without running another instruction leaves no
// hook behind: the next call has its whole budget.
TEST_F(LuaBudget, StopHookIsRemovedWhenTheCallEndsWithoutIt) {
    luaL_dostring(lua.get(), "function light() done = true end");
    for (bool inScope : {false, true}) {
        const auto scope = inScope ? std::make_unique<LuaBudgetScope>() : nullptr;
        EXPECT_EQ(errorOfCalling(lua.get(), "wait_for_stop"), "") << inScope;
        EXPECT_EQ(lua_gethook(lua.get()), nullptr);
        EXPECT_EQ(errorOfCalling(lua.get(), "light"), "") << inScope;
    }
}

int callInnerState(lua_State*, void* context) {
    callLuaGlobal(static_cast<lua_State*>(context), "inner", {});
    return 0;
}

// A call made from inside a host function has a budget of its own and does not count against the
// call around it, which afterwards goes on with its own count, stopped if it was.
TEST_F(LuaBudget, NestedCallHasItsOwnBudget) {
    LuaState inner;
    openLuaLibraries(inner.get(), {LuaLibrary::Base});
    setLuaHostFunction(inner.get(), "spend", spendProcessorTime, nullptr);
    luaL_dostring(inner.get(), ("function inner() " + kMostOfABudget + " end").c_str());
    setLuaHostFunction(lua.get(), "call_inner", callInnerState, inner.get());
    const std::string third = std::to_string(kLuaProcessorMillisecondsPerCall / 3.0);
    luaL_dostring(lua.get(), ("function outer() spend(" + third + ") call_inner() spend(" + third + ") end\n" +
                              "function stopped() wait_for_stop() call_inner() reached = true end")
                                 .c_str());
    EXPECT_EQ(errorOfCalling(lua.get(), "outer"), "");
    EXPECT_THAT(errorOfCalling(lua.get(), "stopped"), MatchesRegex("lua: error: .*:2: " + kBudgetMessage));
    EXPECT_EQ(lua_getglobal(lua.get(), "reached"), LUA_TNIL);
    EXPECT_EQ(lua_gethook(inner.get()), nullptr);
}
}  // namespace
