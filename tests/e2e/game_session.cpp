/*
 * Sets a game up for a test, waits on what it prints and shows, and checks how it ends. Time is
 * measured in runner lines: each frame prints one per tackler, so kTacklerCount lines make a
 * frame, and a game that stops printing them counts as paused. A session writes its scripts and
 * settings before it starts the process, then startPlaying waits for output, focuses the window
 * and lets frames pass before keys or pictures are used.
 */
#include "e2e/game_session.h"

#include "support/text_files.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <utility>

RunnerPosition lastRunnerPosition(const std::vector<std::string>& lines, int framesAgo) {
    // With framesAgo = 1 the newest 40 matching lines are skipped and the 41st from the end is
    // returned.
    int skip = framesAgo * kTacklerCount;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        RunnerPosition position;
        // skip is lowered only when all three numbers were read, so other output between the
        // runner lines is not counted.
        if (std::sscanf(line->c_str(), "runner %f %f dt %f", &position.x, &position.z, &position.deltaSeconds) == 3 &&
            skip-- == 0) {
            position.known = true;
            return position;
        }
    }
    return {};
}

std::string testScript(const std::string& name) { return readFile(testDataFile(name)); }

std::string shippedScriptReportingTheRunner() {
    return readFile(std::string(FENNICK_SOURCE_DIR) + "/scripts/enemy_control.lua") +
           readFile(testDataFile("report_runner.lua"));
}

StillGame::StillGame(const std::string& tacklerScript, const std::string& windowSettings,
                     std::vector<std::string> environment) {
    tree.writeFile("scripts/enemy_control.lua", tacklerScript);
    if (!windowSettings.empty()) {
        tree.writeFile("assets/settings/window.ini", windowSettings);
    }
    // Started last, since the game runs from this point on and must find the replaced files in
    // place.
    game = std::make_unique<GameProcess>(
        tree.executable(),
        std::vector<std::string>{"--renderer-settings=" + testDataFile("renderer_plain.ini"),
                                 "--camera-settings=" + testDataFile("camera_plain.ini")},
        std::move(environment));
}

bool StillGame::waitForFrames(int count, Milliseconds timeout) {
    // Lines already printed are left out; count = 2 then needs 80 new ones.
    const std::size_t seen = game->outputLines().size();
    return game->waitForOutputLines(runnerLine(), count * kTacklerCount, timeout, seen);
}

bool StillGame::startPlaying() {
    return game->waitForOutputLines(runnerLine(), kTacklerCount, kStartTimeout) &&
           game->focusWindow(kFrameTimeout) && waitForFrames(2);
}

Picture StillGame::captureSteadyPicture(double maxShare, Milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Picture previous = game->capture();
    // Two captures within one frame would always agree, so new frames are waited for in between.
    while (std::chrono::steady_clock::now() < deadline && waitForFrames(2)) {
        Picture next = game->capture();
        // A failed capture is never returned, and as previous it compares as 1.0, so the next
        // round cannot match it.
        if (!next.rgb.empty() && differingPixelShare(previous, next) < maxShare) {
            return next;
        }
        previous = std::move(next);
    }
    return {};
}

// A failed ASSERT ends only this function, so the caller has to check for a fatal failure before
// going on.
void startWithTheTacklersParked(StillGame& session, Picture& field) {
    GameProcess& game = *session.game;
    ASSERT_TRUE(session.startPlaying()) << game.standardOutput();
    ASSERT_TRUE(game.waitForOutputLines(std::regex("^tackler parked$"), kTacklerCount, kFrameTimeout))
        << "not every tackler left the field";
    field = game.capture();
    ASSERT_FALSE(field.rgb.empty());
}

bool waitUntilPaused(GameProcess& game) {
    int lines = game.countOutputLines(runnerLine());
    for (int wait = 0; wait < 20; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 * kTimeScale));
        const int now = game.countOutputLines(runnerLine());
        if (now == lines) {
            return true;
        }
        lines = now;
    }
    return false;
}

double pauseLinesChange(const Picture& before, const Picture& after) {
    const int w = before.width;
    const int h = before.height;
    // In a 1280 x 720 picture this is x from 486 to 793 and y from 158 to 237, ends excluded.
    return differingPixelShareIn(before, after, w * 38 / 100, h * 22 / 100, w * 62 / 100, h * 33 / 100);
}

void expectNoProblems(const GameProcess& game) {
    EXPECT_THAT(problemLines(game.standardOutput(), game.standardError()), testing::IsEmpty());
}

void expectCleanEscape(GameProcess& game, const std::regex& expectedErrors) {
    ASSERT_TRUE(game.tapKey("Escape"));
    // The output is judged only after the exit, when the game can add nothing more to it.
    const std::optional<ExitStatus> status = game.waitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running after Escape was released";
    EXPECT_TRUE(status->exited) << "ended by signal " << status->signal << "\n" << game.standardError();
    EXPECT_EQ(status->code, 0) << game.standardError();
    EXPECT_EQ(game.standardError(), "");
    std::istringstream lines(game.standardOutput());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ERROR:", 0) == 0) {
            EXPECT_TRUE(std::regex_search(line, expectedErrors)) << line;
        }
    }
    expectNoProblems(game);
}
