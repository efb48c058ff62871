/*
 * Runs EnemyController against small Lua scripts and checks the velocity, the load flag and the
 * text it writes. A test first creates a ScriptFolder, because the controller's constructor loads
 * the script by a path relative to the working directory, and then constructs controllers, calls
 * update and reads the public fields. Errors take two routes: those of loading and updating become
 * lines on standard error, while one in Init_enemy leaves the constructor as a LuaError. The later
 * tests hold scripts to the limits on processor time and memory, and check that a controller still
 * answers after an update has been stopped. Captures start before the call whose output they
 * check.
 */
#include "enemy/enemy_controller.h"

#include "enemy/lua_budget.h"
#include "enemy/processor_time.h"
#include "enemy/script_folder.h"
#include "support/output_capture.h"
#include "support/process_asset_roots.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
using testing::ContainsRegex;
using testing::MatchesRegex;

// The counter is a global of the script, so it shows which Lua state ran. Three updates bring the
// first to 3; the second must then report 1, where a shared state would give 4.
TEST(EnemyController, EachTacklerHasItsOwnGlobals) {
    ScriptFolder folder("calls = 0\nfunction Update_enemy() calls = calls + 1; set_enemy_position(calls, 0) end");
    EnemyController first(0, 0);
    EnemyController second(0, 0);
    for (int i = 0; i < 3; ++i) {
        first.update(0.016f, 0, 0);
    }
    second.update(0.016f, 0, 0);
    EXPECT_FLOAT_EQ(first.velocityX, 3.0f);
    EXPECT_FLOAT_EQ(second.velocityX, 1.0f);
}

// The script mixes all five arguments so that a swapped pair shows: 1 - 4 + 0.5 = -2.5 and -2 -
// (-10) = 8.
TEST(EnemyController, UpdateReceivesTimeRunnerAndTackler) {
    ScriptFolder folder("function Update_enemy(dt, px, pz, ex, ez) set_enemy_position(px - ex + dt, pz - ez) end");
    EnemyController controller(4, -10);
    controller.update(0.5f, 1, -2);
    EXPECT_FLOAT_EQ(controller.velocityX, -2.5f);
    EXPECT_FLOAT_EQ(controller.velocityZ, 8.0f);
    // The tackler's position is read afresh on each update, not kept from construction: with x at
    // 0 the same call gives 1 - 0 + 0.5 = 1.5.
    controller.x = 0;
    controller.update(0.5f, 1, -2);
    EXPECT_FLOAT_EQ(controller.velocityX, 1.5f);
}

// Init_enemy runs within the constructor, and update does not reset the velocity before calling
// the script, so a script may set it once and leave it.
TEST(EnemyController, VelocitySetInInitLastsWhileUpdateSetsNone) {
    ScriptFolder folder("function Init_enemy(x, z) set_enemy_position(3, -2) end\nfunction Update_enemy() end");
    EnemyController controller(1, 2);
    controller.update(0.016f, 0, 0);
    EXPECT_FLOAT_EQ(controller.velocityX, 3.0f);
    EXPECT_FLOAT_EQ(controller.velocityZ, -2.0f);
}

// Each coordinate is judged by itself, so a bad one becomes 0 while its neighbour is kept. The
// test of finiteness is for a float: 1e300 and -1e39 are finite as Lua numbers but lie beyond a
// float's largest value, about 3.4028e38, and count as 0, while 3.4e38 just fits.
TEST(EnemyController, ArgumentsThatAreNotFiniteNumbersCountAsZero) {
    const struct {
        const char* call;
        float x;
        float z;
    } cases[] = {
        {"set_enemy_position('a')", 0, 0},
        {"set_enemy_position()", 0, 0},
        {"set_enemy_position(5)", 5, 0},
        {"set_enemy_position({}, 2)", 0, 2},
        {"set_enemy_position(1, 2); set_enemy_position(7, 8)", 7, 8},
        {"set_enemy_position(0/0, 0/0)", 0, 0},
        {"set_enemy_position(math.huge, -math.huge)", 0, 0},
        {"set_enemy_position(-(0/0), 4)", 0, 4},
        {"set_enemy_position(1e300, -1e39)", 0, 0},
        {"set_enemy_position(3.4e38, 5)", 3.4e38f, 5},
    };
    for (const auto& c : cases) {
        // Init_enemy sets 9 and 9 first, so an expected 0 proves that the call in Update_enemy
        // wrote it, and was not merely ignored with the old velocity left standing.
        ScriptFolder folder(std::string("function Init_enemy() set_enemy_position(9, 9) end\n"
                                        "function Update_enemy() ") + c.call + " end");
        EnemyController controller(0, 0);
        controller.update(0.016f, 0, 0);
        EXPECT_FLOAT_EQ(controller.velocityX, c.x) << c.call;
        EXPECT_FLOAT_EQ(controller.velocityZ, c.z) << c.call;
    }
}

// Both functions are optional: a global that is nil is passed over without an error, and the
// script still counts as loaded.
TEST(EnemyController, ScriptWithoutFunctionsLoadsAndLeavesTheTacklerStill) {
    ScriptFolder folder("speed = 3");
    EnemyController controller(0, 0);
    controller.update(0.016f, 1, 1);
    EXPECT_TRUE(controller.scriptLoaded);
    EXPECT_FLOAT_EQ(controller.velocityX, 0.0f);
    EXPECT_FLOAT_EQ(controller.velocityZ, 0.0f);
}

TEST(EnemyController, ConstructionWritesTheQuotedWorkingDirectory) {
    ScriptFolder folder("");
    OutputCapture capture;
    EnemyController controller(0, 0);
    const std::string cwd = std::filesystem::current_path().string();
    // The comparison is exact, including the parenthesis before the opening quote, so a change to
    // this line or a second line in the stream fails here.
    EXPECT_EQ(capture.finish(), "cwd: )\"" + cwd + "\"\n");
}

// The second script defines Update_enemy before its top level fails. The function therefore
// existed when the error came, yet update must not run it, or the velocity would be 1. The pattern
// has to match the whole capture, so that update must add no line of its own either.
TEST(EnemyController, ScriptThatCannotBeLoadedIsReportedAndLeavesTheControllerInert) {
    const struct {
        const char* script;
        const char* pattern;
    } cases[] = {
        {"function (", "Lua Error loading \\.\\./\\.\\./scripts/enemy_control\\.lua: lua: error: .*enemy_control\\.lua:1: .*\n"},
        {"function Update_enemy() set_enemy_position(1, 1) end\nerror('top level')",
         "Lua Error loading \\.\\./\\.\\./scripts/enemy_control\\.lua: lua: error: .*enemy_control\\.lua:2: top level\n"},
    };
    for (const auto& c : cases) {
        ScriptFolder folder(c.script);
        OutputCapture capture(StandardStream::Error);
        EnemyController controller(0, 0);
        controller.update(0.016f, 0, 0);
        EXPECT_THAT(capture.finish(), MatchesRegex(c.pattern));
        EXPECT_FALSE(controller.scriptLoaded);
        EXPECT_FLOAT_EQ(controller.velocityX, 0.0f);
    }
}

// The working directory's script comes first; without one there, the data root's is run.
TEST(EnemyController, AScriptMissingFromTheWorkingDirectoryIsTakenFromTheDataRoot) {
    ScriptFolder folder("function Init_enemy() set_enemy_position(1, 1) end");
    const TemporaryFolder data{"fennick-script-data-"};
    data.write("scripts/enemy_control.lua", "function Init_enemy() set_enemy_position(2, 3) end");
    AssetRoots roots;
    roots.dataFolder = data.path();
    const ProcessAssetRoots processRoots(roots);
    {
        const EnemyController fromTheWorkingDirectory(0, 0);
        EXPECT_FLOAT_EQ(fromTheWorkingDirectory.velocityX, 1.0f);
    }
    // The script's path climbs two folders. From build/bin that reaches the tree's root, but from
    // the root itself it leads out of the tree, so the lookup misses and goes on to the data root.
    std::filesystem::current_path(folder.rootPath());
    OutputCapture capture(StandardStream::Error);
    const EnemyController fromTheDataRoot(0, 0);
    // A miss in the working directory is no error as long as the data root has the script.
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FLOAT_EQ(fromTheDataRoot.velocityX, 2.0f);
    EXPECT_FLOAT_EQ(fromTheDataRoot.velocityZ, 3.0f);
}

// With the script in neither place, the message names the relative path that was tried first, not
// the one under the data root.
TEST(EnemyController, AScriptFoundNowhereIsReportedByItsWorkingDirectoryPath) {
    ScriptFolder folder("function Init_enemy() set_enemy_position(1, 1) end");
    const TemporaryFolder emptyData{"fennick-script-data-"};
    AssetRoots roots;
    roots.dataFolder = emptyData.path();
    const ProcessAssetRoots processRoots(roots);
    std::filesystem::current_path(folder.rootPath());
    OutputCapture capture(StandardStream::Error);
    EnemyController controller(0, 0);
    EXPECT_THAT(capture.finish(),
                MatchesRegex("Lua Error loading \\.\\./\\.\\./scripts/enemy_control\\.lua: lua: error: cannot open "
                             "\\.\\./\\.\\./scripts/enemy_control\\.lua.*\n"));
    EXPECT_FALSE(controller.scriptLoaded);
}

TEST(EnemyController, ErrorInInitLeavesTheConstructor) {
    ScriptFolder folder("function Init_enemy(x, z) error('bad start ' .. x) end");
    try {
        EnemyController controller(3, 0);
        FAIL() << "no error raised";
    } catch (const LuaError& error) {
        // The position reaches Lua as a floating-point number, so the 3 given to the constructor
        // is written as 3.0.
        EXPECT_THAT(error.what(), MatchesRegex("lua: error: .*enemy_control\\.lua:1: bad start 3\\.0"));
    }
}

// An error does not undo what the script did before it: calls is raised ahead of the error and
// keeps its value. One failure, 999 more and the last update, which passes with dt at 0, make 1 +
// 999 + 1 = 1001.
TEST(EnemyController, UpdateErrorsAreReportedAndTheNextUpdateRunsAgain) {
    ScriptFolder folder("calls = 0\n"
                        "function Update_enemy(dt)\n"
                        "  calls = calls + 1\n"
                        "  if dt > 0 then error('slipped') end\n"
                        "  set_enemy_position(calls, 0)\n"
                        "end");
    EnemyController controller(0, 0);
    OutputCapture capture(StandardStream::Error);
    controller.update(0.016f, 0, 0);
    EXPECT_THAT(capture.finish(),
                MatchesRegex("Enemy Lua Update Error: lua: error: .*enemy_control\\.lua:4: slipped\n"));
    // Keeps the 999 expected error lines out of the test's own output.
    OutputCapture quiet(StandardStream::Error);
    for (int i = 0; i < 999; ++i) {
        controller.update(0.016f, 0, 0);
    }
    quiet.finish();
    controller.update(0.0f, 0, 0);
    EXPECT_FLOAT_EQ(controller.velocityX, 1001.0f);
}

// An error's text is cut to 1 KiB in its line, at a character boundary with "…" marking the cut; a
// megabyte every frame would otherwise flood standard error. Each failure keeps its line.
TEST(EnemyController, LongErrorTextIsCutInItsLine) {
    // Exactly the longest text that is printed whole; the cases of 1024 and 1025 bytes stand on
    // either side of the limit.
    const std::string kibibyte(1024, 'x');
    std::string accented;  // 511 two-byte characters
    // With the leading 'x' these make 1 + 511 * 2 = 1023 bytes. One more two-byte character would
    // end at 1025, past the limit, and may not be split.
    for (int i = 0; i < 511; ++i) {
        accented += "\u00e9";
    }
    const struct {
        const char* raise;
        // What must follow the fixed prefix of the line. The scripts raise their errors with level
        // 0, so Lua puts no file and line in front and the lengths are exact.
        std::string text;
    } cases[] = {
        {"local s = ('x'):rep(1 << 17) error(s .. s .. s .. s .. s .. s .. s .. s, 0)", kibibyte + "\u2026"},
        {"error(('x'):rep(1024), 0)", kibibyte},
        {"error(('x'):rep(1025), 0)", kibibyte + "\u2026"},
        // 'x' and then two-byte characters: byte 1024 starts none, so the cut comes one byte earlier.
        {"error('x' .. ('\u00e9'):rep(600), 0)", "x" + accented + "\u2026"},
    };
    for (const auto& c : cases) {
        ScriptFolder folder(std::string("function Update_enemy() ") + c.raise + " end");
        EnemyController controller(0, 0);
        OutputCapture capture(StandardStream::Error);
        controller.update(0.016f, 0, 0);
        controller.update(0.016f, 0, 0);
        const std::string line = "Enemy Lua Update Error: lua: error: " + c.text + "\n";
        // Two updates give two full lines: a repeated error is neither merged nor dropped.
        EXPECT_EQ(capture.finish(), line + line) << c.raise;
    }
}

// Unlike a missing Update_enemy, which is passed over, one of the wrong type is called and fails.
// The host makes the call, so the message carries no script position.
TEST(EnemyController, UpdateThatIsNotAFunctionIsReportedEveryFrame) {
    ScriptFolder folder("Update_enemy = 5");
    EnemyController controller(0, 0);
    OutputCapture capture(StandardStream::Error);
    controller.update(0.016f, 0, 0);
    controller.update(0.016f, 0, 0);
    EXPECT_THAT(capture.finish(),
                MatchesRegex("(Enemy Lua Update Error: lua: error: attempt to call a number value\n){2}"));
}
}  // namespace

namespace {
// Part of a regular expression, hence the escaped dots; the messages below are joined to it and
// must stay valid inside a pattern.
const char* const kLoadErrorPrefix = "Lua Error loading \\.\\./\\.\\./scripts/enemy_control\\.lua: lua: error: ";
const std::string kBudgetMessage = "the script ran for more than 3 ms of processor time in one call";
const std::string kMemoryMessage = "not enough memory";
// Filling fresh memory takes processor time too, so a hoard within one call meets whichever limit
// comes first on the machine at hand.
const std::string kEitherLimit = "(" + kMemoryMessage + "|.*" + kBudgetMessage + ")";

// Loops that never end on their own; the second catches every error it can.
const char* const kEndlessLoops[] = {"while true do end", "while true do pcall(function() while true do end end) end"};
// Keeps 64 KiB more in the global `hoard` with every step.
const char* const kHoardingLoop = "for i = 1, math.huge do hoard[#hoard + 1] = string.rep(' ', 65536) .. i end";

// A piece of script to place inside a function or at the top level, with what its error must say
// after the "lua: error: " prefix.
struct RunawayCase {
    std::string code;
    std::string message;  // a regular expression
};

// The endless loops stopped on `line` of the script, and the hoarding loop stopped by either limit.
std::vector<RunawayCase> runawayCases(int line) {
    std::vector<RunawayCase> cases;
    for (const char* loop : kEndlessLoops) {
        // Each loop stands on a single line, so wherever the budget stops it the reported line is
        // the same. Callers must place the code on the line they pass.
        cases.push_back({loop, ".*enemy_control\\.lua:" + std::to_string(line) + ": " + kBudgetMessage});
    }
    // No position is asked for here, because the memory error comes without one.
    cases.push_back({kHoardingLoop, kEitherLimit});
    return cases;
}

// A top level that never ends, fills the memory or recurses without end stops at its limit, and the
// state gives back what the run took.
TEST(EnemyController, RunawayTopLevelIsALoadErrorAndItsMemoryIsGivenBack) {
    std::vector<RunawayCase> cases = runawayCases(3);
    // Each s is 256 KiB, so the result would take 65 * 256 KiB = 16.25 MiB in a single allocation.
    // It is refused at once, with no long loop before it, so only the memory message is accepted.
    std::string pastTheMemoryLimit = "s";  // one concatenation of 65 quarters of a MiB
    for (int copy = 1; copy < 65; ++copy) {
        pastTheMemoryLimit += " .. s";
    }
    cases.push_back({"local s = string.rep('x', 1 << 18)\nbig = " + pastTheMemoryLimit, kMemoryMessage});
    // The "+ 1" after the call keeps it from being a tail call; a tail call would reuse its frame
    // and never deepen the stack.
    cases.push_back({"local function deeper(n) return deeper(n + 1) + 1 end\ndeeper(1)",
                     "(" + kEitherLimit + "|.*stack overflow.*)"});
    // Every level holds its own longer string, 4n bytes at level n. The total grows with the
    // square of the depth, about 18 MB at 3000 levels, so memory or time runs out long before the
    // stack, and no overflow is accepted.
    cases.push_back({"local function deeper(s) return deeper(s .. 'step') .. s end\ndeeper('')", kEitherLimit});
    for (const auto& c : cases) {
        ScriptFolder folder("function Update_enemy() set_enemy_position(1, 1) end\nhoard = {}\n" + c.code);
        OutputCapture capture(StandardStream::Error);
        EnemyController controller(0, 0);
        controller.update(0.016f, 0, 0);
        EXPECT_THAT(capture.finish(), MatchesRegex(kLoadErrorPrefix + c.message + "\n"))
            << c.code;
        EXPECT_FALSE(controller.scriptLoaded);
        EXPECT_FLOAT_EQ(controller.velocityX, 0.0f);
        // An open Lua state takes some memory even when idle, so zero means that the state itself
        // is gone, not just the script's data.
        EXPECT_EQ(controller.lua.memoryInUseBytes(), 0u) << c.code;
    }
}

TEST(EnemyController, RunawayInitEndsConstructionWithItsLimit) {
    for (const auto& c : runawayCases(3)) {
        ScriptFolder folder("hoard = {}\nfunction Init_enemy()\n  " + c.code + "\nend");
        try {
            EnemyController controller(3, 0);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error raised by " << c.code;
        } catch (const LuaError& error) {
            EXPECT_THAT(error.what(), MatchesRegex("lua: error: " + c.message)) << c.code;
        }
    }
}

// Each update that runs away is one error line; the state stays within its limit and answers the
// next update that behaves.
TEST(EnemyController, RunawayUpdateIsReportedAndTheNextUpdateRunsAgain) {
    for (const auto& c : runawayCases(3)) {
        ScriptFolder folder(scriptUpdatingWith(c.code, "hoard = {}\n"));
        EnemyController controller(0, 0);
        OutputCapture capture(StandardStream::Error);
        for (int frame = 0; frame < 3; ++frame) {
            const LuaBudgetScope frameBudget;  // as the frame loop has it
            controller.update(0.016f, 0, 0);
            EXPECT_LE(controller.lua.memoryInUseBytes(), kLuaMemoryLimitBytes);
        }
        EXPECT_THAT(capture.finish(),
                    MatchesRegex("(Enemy Lua Update Error: lua: error: " + c.message + "\n){3}"))
            << c.code;
        // With dt at 0 the runaway code is skipped. The earlier updates were stopped before they
        // reached set_enemy_position, so the velocity 1, 2 can only come from this one.
        controller.update(0.0f, 0, 0);
        EXPECT_FLOAT_EQ(controller.velocityX, 1.0f) << c.code;
        EXPECT_FLOAT_EQ(controller.velocityZ, 2.0f);
    }
}

// A script that keeps a little more every frame, each update well within its time, meets the memory
// limit: from then on every update is an error line, the state stays within its limit, and an update
// that keeps nothing more still runs.
TEST(EnemyController, UpdateThatHoardsFrameByFrameMeetsTheMemoryLimit) {
    ScriptFolder folder("hoard = {}\n"
                        "function Update_enemy(dt)\n"
                        "  if dt > 0 then hoard[#hoard + 1] = string.rep(' ', 32768) .. #hoard end\n"
                        "  set_enemy_position(1, 2)\n"
                        "end");
    EnemyController controller(0, 0);
    OutputCapture capture(StandardStream::Error);
    // Each good frame keeps slightly more than 32 KiB, so the limit is met within this many
    // frames; a limit of 16 MiB, for example, would give 512. The three frames added to it must
    // then all fail, which is why the pattern asks for at least three lines.
    const int framesToTheLimit = static_cast<int>(kLuaMemoryLimitBytes / 32768);
    for (int frame = 0; frame < framesToTheLimit + 3; ++frame) {
        const LuaBudgetScope frameBudget;
        controller.update(0.016f, 0, 0);
        ASSERT_LE(controller.lua.memoryInUseBytes(), kLuaMemoryLimitBytes);
    }
    EXPECT_THAT(capture.finish(),
                MatchesRegex("(Enemy Lua Update Error: lua: error: not enough memory\n){3,}"));
    controller.update(0.0f, 0, 0);
    EXPECT_FLOAT_EQ(controller.velocityX, 1.0f);
}

// Every update has the whole budget: work that takes most of it passes frame after frame, also when
// one scope holds them all.
TEST(EnemyController, EachUpdateHasTheWholeProcessorTimeBudget) {
    // With a budget of 3 ms each call spends 2 ms. If time carried over from one call to the next,
    // the second would already stand at 4 ms and be stopped.
    const std::string mostOfABudget = std::to_string(kLuaProcessorMillisecondsPerCall * 2.0 / 3);
    ScriptFolder folder("function Update_enemy() spend(" + mostOfABudget + "); set_enemy_position(1, 1) end");
    EnemyController controller(0, 0);
    // Registering the function after construction is early enough, since the script looks up spend
    // only when Update_enemy runs.
    setLuaHostFunction(controller.lua.get(), "spend", spendProcessorTime, nullptr);
    OutputCapture capture(StandardStream::Error);
    const LuaBudgetScope frames;
    for (int frame = 0; frame < 5; ++frame) {
        controller.update(0.016f, 0, 0);
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FLOAT_EQ(controller.velocityX, 1.0f);
}

// A precompiled chunk of the given script, as luac would write it.
std::string precompiled(const std::string& script) {
    // Loading compiles the script without running it and leaves the function on top of the stack,
    // where lua_dump takes it from.
    LuaState lua;
    EXPECT_EQ(luaL_loadstring(lua.get(), script.c_str()), LUA_OK);
    std::string bytes;
    lua_dump(
        lua.get(),
        [](lua_State*, const void* data, size_t size, void* out) {
            // Lua may hand over the chunk in several pieces, and they can hold zero bytes, so each
            // is appended by its size. Returning 0 tells Lua to go on.
            static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
            return 0;
        },
        &bytes, 0);
    return bytes;
}

// Lua does not check precompiled chunks, so a damaged one could crash the game: only text is loaded.
TEST(EnemyController, PrecompiledScriptIsALoadError) {
    std::string chunk = precompiled("function Init_enemy() set_enemy_position(1, 1) end");
    std::string damaged = chunk;
    // Only two bytes in the middle change. The signature at the start stays whole, so Lua still
    // sees a binary chunk and refuses it for its kind, with the same message as the intact one.
    damaged[damaged.size() / 2] ^= 0x5a;
    damaged[damaged.size() / 2 + 1] ^= 0x5a;
    for (const std::string& script : {chunk, damaged}) {
        ScriptFolder folder(script);
        OutputCapture capture(StandardStream::Error);
        EnemyController controller(0, 0);
        EXPECT_THAT(capture.finish(),
                    MatchesRegex(kLoadErrorPrefix +
                                 std::string(".*attempt to load a binary chunk \\(mode is 't'\\)\n")));
        EXPECT_FALSE(controller.scriptLoaded);
    }
}
}  // namespace
