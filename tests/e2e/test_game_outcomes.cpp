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

// The shipped tackler script steers the tacklers; it only reports the runner's position besides.
TEST(GameOutcomes, AnIdleRunnerIsTackledAndTheTackledBannerShows) {
    StillGame session(shippedScriptReportingTheRunner());
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture before = game.capture();
    ASSERT_FALSE(before.rgb.empty());
    ASSERT_EQ(game.countOutputLines(std::regex("GAME OVER")), 0) << "tackled before the first picture";
    const std::regex gameOver("^" + literalLogLine("LOG", "GAME OVER", "Main") + "$");
    ASSERT_TRUE(game.waitForOutputLines(gameOver, 1, Milliseconds(300000 * kTimeScale))) << "the runner was never tackled";
    Picture seen;
    const auto deadline = std::chrono::steady_clock::now() + kPictureTimeout;
    do {
        seen = game.capture();
    } while (bannerRegionChange(before, seen) < 0.3 && std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(bannerRegionChange(before, seen), 0.3) << "no banner across the middle of the window";
    EXPECT_THAT(game.standardOutput(), testing::Not(testing::HasSubstr("You Reached the Endzone!")));
    expectCleanEscape(game);
}

// The runner's keys, held from one frame to the next. Frames run at about 5 per second here, a key held
// in a frame adds 150 units per second times the frame's time step to the runner's speed, the speed is
// damped by 0.8 a frame, and a frame's speed carries him for at most 1/6 s. So the runner coasts
// 1/6 / (1 - 0.8) = 0.83 s worth of his speed after the keys are let go, and he is steered a frame at a
// time by where he would come to rest, at speeds that keep him from skipping over a power-up.
class Runner {
public:
    explicit Runner(StillGame& session) : session_(session), game_(*session.game) {}

    // Contacts count where a frame's physics step ends, so the runner has to end a frame inside a
    // power-up's 1.2 x 1.2 square: he sweeps across the field while working down and up it, which finds
    // one within about 90 frames as a rule, and within 1000 in every simulated run.
    bool roamUntilPowerUp(int frames, Milliseconds timeout) {
        return steerUntil(std::regex(R"(^Power-up collected! Truck moves: 1$)"), {"a", "d", -5.5f, 5.5f, 12.0f, 1},
                          {"w", "s", -66.0f, -8.5f, 5.0f, -1}, frames, timeout);
    }

    // Brings the runner back from wherever he is to the end zone (z from -100 to -120), at speeds that
    // end at least one frame inside it.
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
        const float push = 150.0f * deltaSeconds;
        // The last step's speed, damped as the game damps it, plus what the keys held in this frame add.
        const float speed = 0.8f * (now - previous) * 6.0f + push * (held(axis.upperKey) - held(axis.lowerKey));
        const float rest = now + 0.83f * speed;
        if (rest > axis.highest) axis.direction = -1;
        if (rest < axis.lowest) axis.direction = 1;
        const bool pushOn = axis.direction * speed < axis.leastSpeed;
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
    GameProcess& game = *session.game;
    ASSERT_TRUE(session.startPlaying()) << game.standardOutput();
    ASSERT_TRUE(game.waitForOutputLines(std::regex("^tackler parked$"), kTacklerCount, kFrameTimeout))
        << "not every tackler left the field";
    const Picture field = game.capture();
    ASSERT_FALSE(field.rgb.empty());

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
}  // namespace
