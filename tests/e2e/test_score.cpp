// The play clock, the yard line and the best file, in whole runs of the built game with real key input.
#include "e2e/game_session.h"
#include "support/log_lines.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>

namespace {
namespace fs = std::filesystem;

const std::regex& tackledLine() {
    static const std::regex pattern("^" + logLinePattern("LOG", "Tackled at the ([0-9]+) yard line", "Main") + "$");
    return pattern;
}

const std::regex& touchdownLine() {
    static const std::regex pattern("^" + logLinePattern("LOG", "Touchdown in ([0-9]+[.][0-9][0-9]) s", "Main") + "$");
    return pattern;
}

// The first group of the first line of the game's output that matches pattern; empty when none does.
std::string firstGroup(GameProcess& game, const std::regex& pattern) {
    std::smatch match;
    for (const std::string& line : game.outputLines()) {
        if (std::regex_match(line, match, pattern)) {
            return match[1];
        }
    }
    return "";
}

// The pixels of the HUD's words (pure red) in the rectangle of the play clock, "TIME 12.3" on the top row.
std::vector<bool> clockWords(const Picture& picture) {
    std::vector<bool> words;
    const int w = picture.width;
    const int h = picture.height;
    for (int y = h * 15 / 800; y < h * 45 / 800; ++y) {
        for (int x = w * 255 / 800; x < w * 500 / 800; ++x) {
            const unsigned char* rgb = &picture.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            words.push_back(rgb[0] >= 240 && rgb[1] <= 20 && rgb[2] <= 20);
        }
    }
    return words;
}

// The idle runner is tackled where he stands; the clock stops with the tackle, and a state folder that cannot
// be made only costs the best its file.
TEST(Score, ATackleStopsTheClockAndIsLoggedWithItsYardLineWhileAnUnwritableStateFolderOnlyWarns) {
    const TemporaryFolder state("fennick-e2e-state-");
    state.write("fennick", "a file where the game's state folder would be");
    StillGame session(shippedScriptReportingTheRunner(), "", {"XDG_STATE_HOME=" + state.path().string()});
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_TRUE(game.waitForOutputLines(tackledLine(), 1, Milliseconds(300000 * kTimeScale)))
        << "the runner was never tackled";
    EXPECT_EQ(firstGroup(game, tackledLine()), "0");
    EXPECT_TRUE(game.waitForOutputLines(
        std::regex("^" + logLinePattern("WARNING", "The best file .*best.ini cannot be written .*", "Main") + "$"), 1,
        kFrameTimeout));

    ASSERT_TRUE(session.waitForFrames(2));
    const Picture stopped = game.capture();
    ASSERT_TRUE(session.waitForFrames(6));
    const Picture later = game.capture();
    ASSERT_FALSE(stopped.rgb.empty());
    ASSERT_FALSE(later.rgb.empty());
    const std::vector<bool> words = clockWords(stopped);
    EXPECT_GT(std::count(words.begin(), words.end(), true), 100) << "no clock on the HUD";
    EXPECT_EQ(words, clockWords(later)) << "the clock went on after the tackle";
    EXPECT_EQ(readFile(state / "fennick"), "a file where the game's state folder would be");
    expectCleanEscape(game);
}

// The runner runs straight down the cleared field into the end zone; returns the logged time.
std::string runIntoTheEndZone(StillGame& session) {
    Picture field;
    startWithTheTacklersParked(session, field);
    GameProcess& game = *session.game;
    game.keyDown("w");
    const bool scored = game.waitForOutputLines(touchdownLine(), 1, Milliseconds(180000 * kTimeScale));
    game.keyUp("w");
    EXPECT_TRUE(scored) << "no touchdown; the runner is at " << lastRunnerPosition(game.outputLines()).z;
    return scored ? firstGroup(game, touchdownLine()) : "";
}

// A damaged best file is named at the start and counts as no best; the touchdown then sets a best, and the
// damaged file is kept beside it.
TEST(Score, ATouchdownSetsTheBestAndKeepsADamagedFileAside) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the run to the end zone needs the game's normal frame rate";
#endif
    const TemporaryFolder state("fennick-e2e-state-");
    const fs::path best = state.write("fennick/best.ini", "touchdown in no time at all\n");
    StillGame session(testScript("parked_tacklers.lua"), "", {"XDG_STATE_HOME=" + state.path().string()});
    const std::string seconds = runIntoTheEndZone(session);
    ASSERT_FALSE(seconds.empty());
    GameProcess& game = *session.game;
    EXPECT_EQ(
        game.countOutputLines(std::regex(
            "^" + logLinePattern("WARNING", "The best file " + regexLiteral(best.string()) + " is not a best file.*",
                                 "Main"))),
        1);
    ASSERT_TRUE(session.waitForFrames(2));
    EXPECT_THAT(readFile(best), testing::HasSubstr("touchdown_seconds = " + seconds + "\n"));
    EXPECT_THAT(readFile(best), testing::HasSubstr("longest_gain_yards = 100\n"));
    EXPECT_EQ(readFile(state / "fennick/best.ini.bad"), "touchdown in no time at all\n");
    expectCleanEscape(game);
}

TEST(Score, ASlowerTouchdownLeavesTheBestFileAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the run to the end zone needs the game's normal frame rate";
#endif
    const TemporaryFolder state("fennick-e2e-state-");
    const std::string text = "[best]\ntouchdown_seconds = 0.50\nlongest_gain_yards = 100\n";
    const fs::path best = state.write("fennick/best.ini", text);
    const fs::file_time_type written = fs::last_write_time(best);
    StillGame session(testScript("parked_tacklers.lua"), "", {"XDG_STATE_HOME=" + state.path().string()});
    ASSERT_FALSE(runIntoTheEndZone(session).empty());
    ASSERT_TRUE(session.waitForFrames(2));
    EXPECT_EQ(readFile(best), text);
    EXPECT_EQ(fs::last_write_time(best), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(state / "fennick"), fs::directory_iterator()), 1);
    expectCleanEscape(*session.game);
}
}  // namespace
