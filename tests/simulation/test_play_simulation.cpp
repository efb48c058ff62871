// Whole plays with the game's own tackler script: what each runner bot comes to on fixed fields, at a
// display's 60 frames per second and at the 10 of a slow machine. A script change that opens the
// sideline again, closes the middle or lets tacklers pile onto each other shows here; the balance
// over a hundred fields is the benchmark's (bench_play_balance).
#include "simulation/play_simulation.h"

#include "game/game_objects.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {
constexpr float kRates[] = {60.0f, 10.0f};
// A tackler box (1 high) standing on the ground plane at y = -1.4 has its centre here.
constexpr float kStandingTacklerY = -0.9f;

PlayResult playQuietly(std::uint32_t seed, RunnerBot bot, float framesPerSecond) {
    OutputCapture capture;
    return simulatePlay(seed, bot, framesPerSecond);
}

const char* nameOf(PlayOutcome outcome) {
    return outcome == PlayOutcome::Touchdown ? "touchdown" : outcome == PlayOutcome::Tackle ? "tackle" : "undecided";
}

TEST(PlaySimulation, EachBotComesToItsOutcomeOnFixedFields) {
    const struct {
        RunnerBot bot;
        std::initializer_list<std::uint32_t> seeds;
        PlayOutcome outcome;
    } cases[] = {
        {RunnerBot::Idle, {1, 2, 3, 4}, PlayOutcome::Tackle},
        {RunnerBot::Straight, {1, 2, 3, 4}, PlayOutcome::Tackle},     // the middle is closed
        {RunnerBot::Sideline, {1, 2, 3, 4}, PlayOutcome::Tackle},     // and so are the sidelines
        {RunnerBot::Seeker, {1, 2, 3}, PlayOutcome::Touchdown},       // but a runner who reads the field gets through
        {RunnerBot::Seeker, {9}, PlayOutcome::Tackle},                // not always
    };
    for (const float rate : kRates) {
        for (const auto& c : cases) {
            for (const std::uint32_t seed : c.seeds) {
                const PlayResult result = playQuietly(seed, c.bot, rate);
                EXPECT_EQ(nameOf(result.outcome), nameOf(c.outcome))
                    << runnerBotName(c.bot) << ", seed " << seed << ", " << rate << " fps";
            }
        }
    }
}

// A new player has a moment to find the keys before anyone comes for him.
TEST(PlaySimulation, RunnerWhoWaitsIsTackledButNotWithinFourSeconds) {
    for (const float rate : kRates) {
        for (const std::uint32_t seed : {5u, 6u}) {
            const PlayResult result = playQuietly(seed, RunnerBot::Idle, rate);
            EXPECT_EQ(result.outcome, PlayOutcome::Tackle) << seed << ", " << rate << " fps";
            EXPECT_GE(result.seconds, 4.0f) << seed << ", " << rate << " fps";
            EXPECT_EQ(result.furthestZ, 0.0f);
        }
    }
}

// The first power-up is within reach of a runner who goes for it, and the truck it gives is spent.
TEST(PlaySimulation, SeekerPicksUpPowerUpsAndSpendsTheirTrucks) {
    for (const float rate : kRates) {
        const PlayResult result = playQuietly(1, RunnerBot::Seeker, rate);
        EXPECT_GE(result.trucksCollected, 1) << rate << " fps";
        EXPECT_GE(result.trucksUsed, 1) << rate << " fps";
        EXPECT_LE(result.trucksUsed, result.trucksCollected) << rate << " fps";
        EXPECT_LE(result.furthestZ, -100.0f) << rate << " fps";
    }
}

// Seed 1 places five pairs of tacklers on one spot each. No tackler may rest on another: not after the
// start, and not in the crowd round a runner who has stood still until well after he was tackled.
TEST(PlaySimulation, TacklersDoNotStandOnEachOther) {
    for (const float rate : kRates) {
        OutputCapture capture;
        PlaySimulation play(1, RunnerBot::Idle, rate);
        const GameObjectList& objects = play.session().field.gameObjects;
        int sharedSpots = 0;
        for (std::size_t i = 0; i < kTacklerCount; ++i) {
            for (std::size_t j = i + 1; j < kTacklerCount; ++j) {
                const glm::vec3 a = objects[kFirstTacklerIndex + i]->position;
                const glm::vec3 b = objects[kFirstTacklerIndex + j]->position;
                sharedSpots += a.x == b.x && a.z == b.z ? 1 : 0;
            }
        }
        std::vector<std::vector<float>> heights;
        for (const float seconds : {2.0f, 10.0f}) {
            while (play.secondsPlayed() < seconds - 1e-3f) {
                play.advanceFrame();
            }
            heights.emplace_back();
            for (std::size_t i = 0; i < kTacklerCount; ++i) {
                heights.back().push_back(objects[kFirstTacklerIndex + i]->position.y);
            }
        }
        capture.finish();  // before the checks, which print on standard output when they fail
        ASSERT_GT(sharedSpots, 0);
        EXPECT_EQ(nameOf(play.result().outcome), nameOf(PlayOutcome::Tackle)) << rate << " fps";
        for (std::size_t when = 0; when < heights.size(); ++when) {
            for (std::size_t i = 0; i < kTacklerCount; ++i) {
                EXPECT_NEAR(heights[when][i], kStandingTacklerY, 0.3f)
                    << "tackler " << i << (when == 0 ? " after 2 s" : " after 10 s") << " at " << rate << " fps";
            }
        }
    }
}

// The same runner plays alike at a CPU renderer's 5 frames per second and at a fast display's 240:
// on these fields he scores on some and not on others at every rate.
TEST(PlaySimulation, SeekerHasAFairChanceAtEveryFrameRate) {
    for (const float rate : {5.0f, 10.0f, 30.0f, 60.0f, 144.0f, 240.0f}) {
        int touchdowns = 0;
        constexpr std::uint32_t kFields = 8;
        for (std::uint32_t seed = 5; seed < 5 + kFields; ++seed) {
            touchdowns += playQuietly(seed, RunnerBot::Seeker, rate).outcome == PlayOutcome::Touchdown ? 1 : 0;
        }
        EXPECT_GT(touchdowns, 0) << rate << " fps";
        EXPECT_LT(touchdowns, static_cast<int>(kFields)) << rate << " fps";
    }
}
}  // namespace
