// Whole runs of the built game to an outcome, with real key input, checked in the log and on screen.
#include "e2e/game_session.h"
#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {
// The banners cover x from -0.5 to 0.5 and y from -0.1 to 0.1 in device coordinates: a strip across the
// middle of the window. The rectangle stays a little inside it.
double bannerRegionChange(const Picture& before, const Picture& after) {
    const int w = before.width;
    const int h = before.height;
    return differingPixelShareIn(before, after, w * 27 / 100, h * 46 / 100, w * 73 / 100, h * 54 / 100);
}

const std::regex& gameOverLine() {
    static const std::regex pattern("^" + literalLogLine("LOG", "GAME OVER", "Main") + "$");
    return pattern;
}

// Starts the game of a session with the shipped tackler script and waits until the tacklers have tackled
// the idle runner; before is the picture of the field taken first.
void waitForTheIdleRunnerToBeTackled(StillGame& session, Picture& before) {
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    before = game.capture();
    ASSERT_FALSE(before.rgb.empty());
    ASSERT_EQ(game.countOutputLines(std::regex("GAME OVER")), 0) << "tackled before the first picture";
    ASSERT_TRUE(game.waitForOutputLines(gameOverLine(), 1, Milliseconds(300000 * kTimeScale)))
        << "the runner was never tackled";
}

// The shipped tackler script steers the tacklers; it only reports the runner's position besides.
TEST(GameOutcomes, AnIdleRunnerIsTackledAndTheTackledBannerShows) {
    StillGame session(shippedScriptReportingTheRunner());
    Picture before;
    ASSERT_NO_FATAL_FAILURE(waitForTheIdleRunnerToBeTackled(session, before));
    GameProcess& game = *session.game;
    Picture seen;
    const auto deadline = std::chrono::steady_clock::now() + kPictureTimeout;
    do {
        seen = game.capture();
    } while (bannerRegionChange(before, seen) < 0.3 && std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(bannerRegionChange(before, seen), 0.3) << "no banner across the middle of the window";
    EXPECT_THAT(game.standardOutput(), testing::Not(testing::HasSubstr("You Reached the Endzone!")));
    expectCleanEscape(game);
}

// The runner's keys, held from one frame to the next. Frames run at about 5 per second here. The game's
// control keeps 0.8 of the runner's velocity per 1/60 s and a held key adds 150 / 60 units per second per
// 1/60 s (12.5 units per second at most), whatever the frame time; the velocity a frame sets carries the
// runner through the next frame. He is steered a frame at a time by where he would come to rest.
class Runner {
public:
    explicit Runner(StillGame& session) : session_(session), game_(*session.game) {}

    // Contacts count after every 1/60 s of physics, so the runner has to cross a power-up's 1.2 x 1.2
    // square: he sweeps across the field while working down and up it.
    bool roamUntilPowerUp(int frames, Milliseconds timeout) {
        return steerUntil(std::regex(R"(^Power-up collected! Truck moves: 1$)"), {"a", "d", -5.5f, 5.5f, 12.0f, 1},
                          {"w", "s", -66.0f, -8.5f, 5.0f, -1}, frames, timeout);
    }

    // Brings the runner back from wherever he is to the end zone (z from -100 to -120).
    bool driveIntoEndZone(int frames, Milliseconds timeout) {
        return steerUntil(std::regex("^" + literalLogLine("LOG", "You Reached the Endzone!", "Main") + "$"),
                          {"a", "d", -8.0f, 8.0f, 0.0f, 1}, {"w", "s", -116.0f, -104.0f, 8.0f, -1}, frames, timeout);
    }

    // Holds the key for exactly one frame.
    bool holdForOneFrame(const std::string& key) {
        hold(key, true);
        const bool ran = session_.waitForFrames(1);
        hold(key, false);
        return ran;
    }

    void hold(const std::string& key, bool down) {
        if (down && !held_.count(key)) {
            game_.keyDown(key);
            held_.insert(key);
        } else if (!down && held_.count(key)) {
            game_.keyUp(key);
            held_.erase(key);
        }
    }

    void releaseAll() {
        for (const std::string& key : std::set<std::string>(held_)) {
            hold(key, false);
        }
    }

private:
    struct Axis {
        const char* lowerKey;  // the key that moves the runner towards lower coordinates
        const char* upperKey;
        float lowest;
        float highest;
        float leastSpeed;  // the speed kept up in the current direction
        int direction = 1;
    };

    // Steers both axes a frame at a time until a line matches pattern; the keys are let go at the end.
    bool steerUntil(const std::regex& pattern, Axis across, Axis along, int frames, Milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::size_t checked = 0;
        for (int frame = 0; game_.countOutputLines(pattern, checked) == 0; ++frame) {
            checked = game_.outputLines().size();
            if (frame == frames || std::chrono::steady_clock::now() >= deadline || !session_.waitForFrames(1)) {
                releaseAll();
                return false;
            }
            // The last two frames, even when the game ran ahead of this loop.
            const RunnerPosition now = lastRunnerPosition(game_.outputLines());
            const RunnerPosition previous = lastRunnerPosition(game_.outputLines(), 1);
            steer(across, previous.x, now.x, now.deltaSeconds);
            steer(along, previous.z, now.z, now.deltaSeconds);
        }
        releaseAll();
        return true;
    }

    // One frame of steering along one axis, from the runner's last two positions.
    void steer(Axis& axis, float previous, float now, float deltaSeconds) {
        const float kept = std::pow(0.8f, 60.0f * deltaSeconds);
        const float settled = 12.5f * (held(axis.upperKey) - held(axis.lowerKey));
        // The last frame's speed, carried on by the keys held now as the game carries it.
        const float speed = settled + ((now - previous) / deltaSeconds - settled) * kept;
        // Coasting from here: this frame's speed for one frame, then damped away.
        const float rest = now + speed * deltaSeconds / (1.0f - kept);
        if (rest > axis.highest) axis.direction = -1;
        if (rest < axis.lowest) axis.direction = 1;
        const bool pushOn = static_cast<float>(axis.direction) * speed < axis.leastSpeed;
        hold(axis.direction > 0 ? axis.upperKey : axis.lowerKey, pushOn);
        hold(axis.direction > 0 ? axis.lowerKey : axis.upperKey, false);
    }

    float held(const std::string& key) const { return held_.count(key) ? 1.0f : 0.0f; }

    StillGame& session_;
    GameProcess& game_;
    std::set<std::string> held_;
};

// The tacklers leave the field first, so that only the power-ups and the end zone are left to meet.
TEST(GameOutcomes, APowerUpGivesATruckMoveThatFSpendsAndTheEndZoneShowsTheTouchdownBanner) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "steering a frame at a time needs the game's normal frame rate; a sanitized game is too slow";
#endif
    StillGame session(testScript("parked_tacklers.lua"));
    Picture field;
    ASSERT_NO_FATAL_FAILURE(startWithTheTacklersParked(session, field));
    GameProcess& game = *session.game;

    Runner runner(session);
    ASSERT_TRUE(runner.roamUntilPowerUp(1000, Milliseconds(420000 * kTimeScale)))
        << "no power-up picked up; the runner is at " << lastRunnerPosition(game.outputLines()).x << ", "
        << lastRunnerPosition(game.outputLines()).z << (game.waitForExit(Milliseconds(0)) ? "; the game ended" : "")
        << "\n" << game.standardError().substr(0, 2000);
    ASSERT_TRUE(session.waitForFrames(1));
    ASSERT_TRUE(runner.holdForOneFrame("f"));
    EXPECT_TRUE(game.waitForOutputLines(std::regex("^Truck burst used! Remaining trucks: 0$"), 1, kFrameTimeout))
        << game.standardOutput().substr(0, 4000);

    ASSERT_TRUE(runner.driveIntoEndZone(300, Milliseconds(120000 * kTimeScale)))
        << "the runner never reached the end zone; he is at " << lastRunnerPosition(game.outputLines()).x << ", "
        << lastRunnerPosition(game.outputLines()).z;
    ASSERT_TRUE(session.waitForFrames(3));
    const Picture touchdown = game.capture();
    EXPECT_GT(bannerRegionChange(field, touchdown), 0.3) << "no banner across the middle of the window";
    EXPECT_THAT(game.standardOutput(), testing::Not(testing::HasSubstr("GAME OVER")));
    expectCleanEscape(game);
}

const std::regex& creatingEnemyLine() {
    static const std::regex pattern(R"(^LOG:     Creating enemy at position: )");
    return pattern;
}

// The banner's word starts at the centre of the screen, 0.05 high above it and 0.05 wide per letter.
double bannerWordChange(const Picture& before, const Picture& after) {
    const int w = before.width;
    const int h = before.height;
    return differingPixelShareIn(before, after, w / 2, h * 47 / 100, w * 74 / 100, h / 2 + 1);
}

// The picture a few frames after an outcome, when its banner is surely drawn.
Picture pictureAfterOutcome(StillGame& session) {
    return session.waitForFrames(3) ? session.game->capture() : Picture{};
}

// The shipped script tackles the idle runner; the tackle is written once however long the tacklers stay on
// him, and R then starts a new play: forty tacklers placed again and the banner gone.
TEST(GameOutcomes, RAfterATackleStartsANewPlayWithFortyTacklersPlacedAgainAndNoBanner) {
    StillGame session(shippedScriptReportingTheRunner());
    Picture before;
    ASSERT_NO_FATAL_FAILURE(waitForTheIdleRunnerToBeTackled(session, before));
    GameProcess& game = *session.game;
    ASSERT_EQ(game.countOutputLines(creatingEnemyLine()), kTacklerCount);
    const Picture tackled = pictureAfterOutcome(session);
    ASSERT_GT(bannerRegionChange(before, tackled), 0.3) << "no banner across the middle of the window";
    ASSERT_TRUE(session.waitForFrames(3));
    EXPECT_EQ(game.countOutputLines(gameOverLine()), 1) << "the tackle was written more than once";

    const std::size_t linesBeforeR = game.outputLines().size();
    ASSERT_TRUE(game.tapKey("r"));
    ASSERT_TRUE(game.waitForOutputLines(std::regex("^" + literalLogLine("LOG", "New play", "Main") + "$"), 1,
                                        kFrameTimeout, linesBeforeR))
        << "no new play after R";
    ASSERT_TRUE(game.waitForOutputLines(creatingEnemyLine(), kTacklerCount, kFrameTimeout, linesBeforeR));
    ASSERT_TRUE(session.waitForFrames(2));
    EXPECT_EQ(game.countOutputLines(creatingEnemyLine(), linesBeforeR), kTacklerCount);
    const Picture again = game.capture();
    ASSERT_FALSE(again.rgb.empty());
    // The new play has not been decided yet (its tacklers need seconds to reach the runner), so the strip
    // shows the field again, not the banner.
    if (game.countOutputLines(gameOverLine(), linesBeforeR) == 0) {
        EXPECT_GT(bannerRegionChange(tackled, again), 0.3) << "the banner is still shown in the new play";
    }
    const RunnerPosition runner = lastRunnerPosition(game.outputLines());
    EXPECT_NEAR(runner.x, 0.0f, 0.5f);
    EXPECT_NEAR(runner.z, 0.0f, 0.5f);
    expectCleanEscape(game);
}

// A touchdown, then every tackler runs the runner down in the end zone: both outcomes are written, once
// each, and the touchdown's banner stays alone on the screen.
TEST(GameOutcomes, ATackleAfterATouchdownLeavesTheTouchdownBannerAlone) {
    StillGame session(testScript("parked_tacklers.lua") + testScript("chase_after_touchdown.lua"));
    Picture field;
    ASSERT_NO_FATAL_FAILURE(startWithTheTacklersParked(session, field));
    GameProcess& game = *session.game;

    const std::regex touchdownLine("^" + literalLogLine("LOG", "You Reached the Endzone!", "Main") + "$");
    ASSERT_TRUE(game.keyDown("w"));
    const bool scored = game.waitForOutputLines(touchdownLine, 1, Milliseconds(180000 * kTimeScale));
    ASSERT_TRUE(game.keyUp("w"));
    ASSERT_TRUE(scored) << "no touchdown; the runner is at " << lastRunnerPosition(game.outputLines()).z;
    const Picture touchdown = pictureAfterOutcome(session);
    ASSERT_GT(bannerRegionChange(field, touchdown), 0.3) << "no touchdown banner";

    ASSERT_TRUE(game.waitForOutputLines(gameOverLine(), 1, Milliseconds(120000 * kTimeScale)))
        << "the tacklers never reached the runner in the end zone";
    const Picture both = pictureAfterOutcome(session);
    // The tacklers crowd the view behind the strip now, so an unchanged strip is the touchdown's banner;
    // a second banner would write its word over the first one's.
    EXPECT_LT(bannerRegionChange(touchdown, both), 0.05) << "the tackle changed the banner";
    EXPECT_LT(bannerWordChange(touchdown, both), 0.01) << "the tackle's word is written over the banner: " << bannerWordChange(touchdown, both);
    EXPECT_EQ(game.countOutputLines(touchdownLine), 1);
    EXPECT_EQ(game.countOutputLines(gameOverLine()), 1);
    expectCleanEscape(game);
}
}  // namespace
