#include "enemy/enemy_controller.h"

#include "enemy/script_folder.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {
using testing::ContainsRegex;
using testing::MatchesRegex;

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

TEST(EnemyController, UpdateReceivesTimeRunnerAndTackler) {
    ScriptFolder folder("function Update_enemy(dt, px, pz, ex, ez) set_enemy_position(px - ex + dt, pz - ez) end");
    EnemyController controller(4, -10);
    controller.update(0.5f, 1, -2);
    EXPECT_FLOAT_EQ(controller.velocityX, -2.5f);
    EXPECT_FLOAT_EQ(controller.velocityZ, 8.0f);
    controller.x = 0;
    controller.update(0.5f, 1, -2);
    EXPECT_FLOAT_EQ(controller.velocityX, 1.5f);
}

TEST(EnemyController, VelocitySetInInitLastsWhileUpdateSetsNone) {
    ScriptFolder folder("function Init_enemy(x, z) set_enemy_position(3, -2) end\nfunction Update_enemy() end");
    EnemyController controller(1, 2);
    controller.update(0.016f, 0, 0);
    EXPECT_FLOAT_EQ(controller.velocityX, 3.0f);
    EXPECT_FLOAT_EQ(controller.velocityZ, -2.0f);
}

TEST(EnemyController, ArgumentsThatAreNotNumbersCountAsZero) {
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
    };
    for (const auto& c : cases) {
        ScriptFolder folder(std::string("function Init_enemy() set_enemy_position(9, 9) end\n"
                                        "function Update_enemy() ") + c.call + " end");
        EnemyController controller(0, 0);
        controller.update(0.016f, 0, 0);
        EXPECT_FLOAT_EQ(controller.velocityX, c.x) << c.call;
        EXPECT_FLOAT_EQ(controller.velocityZ, c.z) << c.call;
    }
}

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
    EXPECT_EQ(capture.finish(), "cwd: )\"" + cwd + "\"\n");
}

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

// The script is found from two levels below the project root only.
TEST(EnemyController, ScriptIsLookedUpRelativeToTheWorkingDirectory) {
    ScriptFolder folder("function Init_enemy() set_enemy_position(1, 1) end");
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
        EXPECT_THAT(error.what(), MatchesRegex("lua: error: .*enemy_control\\.lua:1: bad start 3\\.0"));
    }
}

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
    OutputCapture quiet(StandardStream::Error);
    for (int i = 0; i < 999; ++i) {
        controller.update(0.016f, 0, 0);
    }
    quiet.finish();
    controller.update(0.0f, 0, 0);
    EXPECT_FLOAT_EQ(controller.velocityX, 1001.0f);
}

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
