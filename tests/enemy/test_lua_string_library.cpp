#include "lua_string_library.h"

#include "enemy/enemy_controller.h"
#include "enemy/lua_budget.h"
#include "enemy/processor_time.h"
#include "enemy/script_folder.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {
using testing::MatchesRegex;

const std::string kLimit = std::to_string(kLuaStringLimitBytes);
const std::string kBudgetMessage = "the script ran for more than 3 ms of processor time in one call";
const std::string kTooComplexOrBudget =
    "(pattern too complex \\(more than [0-9]+ matching steps\\)|" + kBudgetMessage + ")";

struct HostileCase {
    std::string code;     // the body of Update_enemy when dt > 0
    std::string message;  // what follows the script's position in the error line, a regular expression
};

// Calls that once froze the game or ran past their frame by seconds, each inside one C function where
// the time budget's hook never runs. Each now fails its update within a few milliseconds, with its line,
// and the next update runs as usual.
TEST(BoundedStringLibrary, HostileCallsFailQuicklyAndTheGameGoesOn) {
    const HostileCase cases[] = {
        {"string.rep('', 1e15)", "bad argument #2 to 'rep' \\(more than " + kLimit + " repetitions\\)"},
        {"string.rep('a', 7 * 2^20)", "bad argument #2 to 'rep' \\(more than " + kLimit + " repetitions\\)"},
        {"string.rep('ab', 1 << 18)", "string result longer than " + kLimit + " bytes"},
        {"string.find(('a'):rep(30), ('a*'):rep(20) .. 'b')", kTooComplexOrBudget},
        {"string.find(('a'):rep(40), ('a?'):rep(40) .. ('a'):rep(40))", kTooComplexOrBudget},
        {"local s = ('a'):rep(1 << 18) local S = s .. s .. s .. s .. s .. s S:upper()",
         "calling 'upper' on bad self \\(string longer than " + kLimit + " bytes\\)"},
        {"local s = ('a'):rep(1 << 18) .. 'a' s:gsub('a', 'b')",
         "calling 'gsub' on bad self \\(string longer than " + kLimit + " bytes\\)"},
        {"string.format('%q', ('\\1'):rep(1 << 16))",
         "bad argument #2 to 'format' \\(string longer than 16384 bytes\\)"},
        {"string.gsub(('x'):rep(1 << 17), 'x', '%0%0%0')",
         "(string result longer than " + kLimit + " bytes|" + kBudgetMessage + ")"},
        {"collectgarbage()", "collectgarbage\\(\"collect\"\\) is not allowed: .*"},
        {"collectgarbage('collect')", "collectgarbage\\(\"collect\"\\) is not allowed: .*"},
        {"collectgarbage('step', 1 << 20)", "collectgarbage\\(\"step\"\\) is not allowed: .*"},
        {"loadfile('/dev/zero')", "attempt to call a nil value \\(global 'loadfile'\\)"},
        {"dofile('/dev/zero')", "attempt to call a nil value \\(global 'dofile'\\)"},
        {"load(('x = 1 '):rep(1 << 14))", "bad argument #1 to 'load' \\(string longer than 65536 bytes\\)"},
    };
    for (const HostileCase& c : cases) {
        ScriptFolder folder(scriptUpdatingWith(c.code));
        EnemyController controller(0, 0);
        OutputCapture capture(StandardStream::Error);
        double slowestMilliseconds = 0.0;
        for (int frame = 0; frame < 3; ++frame) {
            const LuaBudgetScope frameBudget;  // as the frame loop has it
            const double start = threadProcessorMilliseconds();
            controller.update(0.016f, 0, 0);
            slowestMilliseconds = std::max(slowestMilliseconds, threadProcessorMilliseconds() - start);
        }
        EXPECT_THAT(capture.finish(), MatchesRegex("(Enemy Lua Update Error: lua: error: .*enemy_control\\.lua:2: " +
                                                   c.message + "\n){3}"))
            << c.code;
        // A hang guard, far above the few milliseconds these take, for a loaded machine and sanitizers.
        EXPECT_LT(slowestMilliseconds, 50.0) << c.code;
        controller.update(0.0f, 0, 0);
        EXPECT_FLOAT_EQ(controller.velocityX, 1.0f) << c.code;
        EXPECT_FLOAT_EQ(controller.velocityZ, 2.0f) << c.code;
    }
}

// A state with the script's libraries, run without a time budget.
class StringLimits : public testing::Test {
protected:
    void SetUp() override { openLuaLibraries(lua.get(), {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String}); }

    // What the expression gives as text, or the error's text.
    std::string result(const std::string& expression) {
        const bool ran = luaL_dostring(lua.get(), ("return tostring(" + expression + ")").c_str()) == LUA_OK;
        std::string text = lua_tostring(lua.get(), -1);
        lua_settop(lua.get(), 0);
        return ran ? text : "error: " + text;
    }

    LuaState lua;
};

// Strings up to each limit are taken and made; one byte more is refused.
TEST_F(StringLimits, LimitsHoldUpToTheirLastByte) {
    const std::string limit = "(1 << 18)";
    const struct {
        std::string expression;
        std::string expected;  // a regular expression
    } cases[] = {
        {"#string.rep('a', " + limit + ")", kLimit},
        {"#string.rep('ab', " + limit + " // 2)", kLimit},
        {"#string.rep('a', " + limit + " // 2 + 1, 'b')", "error: .*string result longer than " + kLimit + " bytes"},
        {"#string.rep('abc', 3, ', ')", "13"},
        {"#string.rep('', " + limit + ")", "0"},
        {"#string.rep('a', " + limit + "):upper()", kLimit},
        {"#(string.rep('a', " + limit + ") .. 'a'):lower()", "error: .*string longer than " + kLimit + " bytes.*"},
        {"select(2, string.rep('a', " + limit + "):gsub('a', 'b', 5))", "5"},
        {"#string.format('%s', string.rep('a', 16382))", "16382"},  // the format string counts too
        {"#string.format('%s', string.rep('a', 16385))", "error: .*string longer than 16384 bytes.*"},
        {"#string.format('%s%s', string.rep('a', 8192), string.rep('a', 8193))",
         "error: .*strings of more than 16384 bytes in all"},
        {"load(string.rep(' ', 65528) .. 'return 7')()", "7"},
        {"#string.rep('x', 10, '-'):reverse()", "19"},
        {"#string.char(string.byte(string.rep('a', 1 << 16), 1, -1))", "65536"},
        {"string.sub(string.rep('a', 10) .. 'b', -1)", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(result(c.expression), MatchesRegex(c.expected)) << c.expression;
    }
}

// What a script may still ask of the collector answers as before; a full collection, a sized step and
// the collector's settings are refused.
TEST_F(StringLimits, CollectGarbageAnswersQuestionsAndTakesSingleSteps) {
    EXPECT_THAT(result("collectgarbage('count')"), MatchesRegex("[0-9.]+"));
    EXPECT_EQ(result("collectgarbage('isrunning')"), "true");
    EXPECT_THAT(result("collectgarbage('step')"), MatchesRegex("true|false"));
    EXPECT_THAT(result("collectgarbage('step', 0)"), MatchesRegex("true|false"));
    for (const char* option : {"collect", "stop", "restart", "incremental", "generational", "setpause", "nonsense"}) {
        EXPECT_THAT(result(std::string("collectgarbage('") + option + "')"),
                    MatchesRegex(std::string("error: .*collectgarbage\\(\"") + option + "\"\\) is not allowed: .*"))
            << option;
    }
}
}  // namespace
