// The runner's controls on the built game: the arrow keys, the pause that follows the window's focus, and a
// pad, scripted through the input device shim preloaded into the game.
#include "e2e/game_session.h"
#include "support/log_lines.h"
#include "support/scripted_pad.h"
#include "support/temporary_folder.h"

#include <linux/input.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

namespace {
void sleepFor(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds * kTimeScale)); }

// Held for a second and a half of game time (at least three frames), at 12.5 units per second: the runner
// covers well over five units whatever the frame rate.
TEST(GameControls, ArrowKeysMoveTheRunnerLikeTheLetters) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const RunnerPosition start = lastRunnerPosition(game.outputLines());
    ASSERT_TRUE(start.known);
    for (const char* arrow : {"Up", "Left"}) {
        ASSERT_TRUE(game.keyDown(arrow));
        ASSERT_TRUE(session.waitForFrames(3));
        sleepFor(1500);
        ASSERT_TRUE(game.keyUp(arrow));
    }
    ASSERT_TRUE(session.waitForFrames(3));
    const RunnerPosition moved = lastRunnerPosition(game.outputLines());
    EXPECT_LT(moved.z, start.z - 5.0f) << "Up did not run towards the end zone";
    EXPECT_LT(moved.x, start.x - 5.0f) << "Left did not run left";
    expectCleanEscape(game);
}

// With the focus away the game stands still and says so; the focus back leaves the pause to P.
TEST(GameControls, LosingTheFocusPausesAndOnlyPResumes) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture playing = session.captureSteadyPicture();
    ASSERT_FALSE(playing.rgb.empty()) << "no steady picture";

    ASSERT_TRUE(game.focusAway());
    ASSERT_TRUE(waitUntilPaused(game)) << "the game ran on without the focus";
    const int linesWhenPaused = game.countOutputLines(runnerLine());
    const Picture paused = game.capture();
    sleepFor(1000);
    const Picture stillPaused = game.capture();
    ASSERT_FALSE(paused.rgb.empty());
    EXPECT_LT(differingPixelShare(paused, stillPaused, 0), 0.001) << "the picture moved while paused";
    EXPECT_GT(pauseLinesChange(playing, paused), 0.05) << "no PAUSED and P: RESUME on the screen";

    ASSERT_TRUE(game.focusBack());
    sleepFor(1500);
    EXPECT_EQ(game.countOutputLines(runnerLine()), linesWhenPaused) << "the focus coming back resumed the game";
    ASSERT_TRUE(game.tapKey("p"));
    EXPECT_TRUE(session.waitForFrames(3)) << "P did not resume the game";
    expectCleanEscape(game);
}

const std::regex& padLine(const std::string& change) {
    static std::map<std::string, std::regex> patterns;
    const auto [entry, added] = patterns.try_emplace(
        change, "^" + literalLogLine("LOG", "Gamepad " + change + ": Microsoft X-Box 360 pad", "Main") + "$");
    return entry->second;
}

std::vector<std::string> padEnvironment(const TemporaryFolder& folder) {
    const auto entries = scriptedPadEnvironment(folder.path());
    std::vector<std::string> environment(entries.begin(), entries.end());
#if defined(__SANITIZE_ADDRESS__)
    // The shim is preloaded ahead of the sanitizer's runtime, which would refuse to start otherwise.
    const char* options = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") + ":verify_asan_link_order=0");
#endif
    return environment;
}

// A pad plugged in before the start plays: the stick runs the runner forward and Start pauses and resumes.
// Pulling it out and plugging in another is logged, and the new one plays: a tap of B does nothing, B held
// for a second ends the run as Escape does. GLFW itself is checked first by the shim's own suite.
TEST(GamePad, StickRunsStartPausesPadsComeAndGoAndBHeldQuits) {
    TemporaryFolder pads("fennick-pads-");
    ScriptedPad first(pads.path(), 0);
    StillGame session(testScript("still_tacklers.lua"), "", padEnvironment(pads));
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_EQ(game.countOutputLines(padLine("connected")), 1)
        << "the game did not see the pad; see test_input_device_shim for whether GLFW does";
    const RunnerPosition start = lastRunnerPosition(game.outputLines());
    ASSERT_TRUE(start.known);

    first.moveLeftStick(0.0f, -1.0f);
    ASSERT_TRUE(session.waitForFrames(3));
    sleepFor(1500);
    first.moveLeftStick(0.0f, 0.0f);
    ASSERT_TRUE(session.waitForFrames(3));
    const RunnerPosition moved = lastRunnerPosition(game.outputLines());
    EXPECT_LT(moved.z, start.z - 5.0f) << "the stick did not run the runner towards the end zone";
    EXPECT_NEAR(moved.x, start.x, 1.0f);

    // GLFW polls the pad's state, so a press and release between two frames would not be seen: Start is held
    // until the game has paused.
    first.setButton(BTN_START, true);
    ASSERT_TRUE(waitUntilPaused(game)) << "Start did not pause";
    first.setButton(BTN_START, false);
    // Paused frames write nothing, so the release is given a few of them to be polled.
    sleepFor(1500);
    first.setButton(BTN_START, true);
    EXPECT_TRUE(session.waitForFrames(3)) << "Start again did not resume";
    first.setButton(BTN_START, false);

    first.unplug();
    EXPECT_TRUE(game.waitForOutputLines(padLine("removed"), 1, kFrameTimeout)) << game.standardOutput();
    ScriptedPad second(pads.path(), 1);
    EXPECT_TRUE(game.waitForOutputLines(padLine("connected"), 2, kFrameTimeout)) << game.standardOutput();
    second.setButton(BTN_EAST, true);
    ASSERT_TRUE(session.waitForFrames(1));
    second.setButton(BTN_EAST, false);
    ASSERT_TRUE(session.waitForFrames(3)) << "a tap of B ended the run";
    second.setButton(BTN_EAST, true);
    const std::optional<ExitStatus> status = game.waitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running with B held";
    EXPECT_TRUE(status->exited) << "ended by signal " << status->signal;
    EXPECT_EQ(status->code, 0) << game.standardError();
    EXPECT_EQ(game.standardError(), "");
    expectNoProblems(game);
}
}  // namespace
