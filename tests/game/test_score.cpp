#include "game/score.h"

#include <gtest/gtest.h>

namespace {
GameEvent eventAt(GameEventKind kind, float z, float clockSeconds = 20.0f) {
    return {kind, glm::vec3(1.0f, 0.0f, z), 0, clockSeconds};
}

TEST(Score, YardLinesCountFromTheStartLineToTheEndZone) {
    const struct {
        float z;
        int yardLine;
    } cases[] = {{0.0f, 0}, {3.0f, 0}, {-0.99f, 0}, {-34.6f, 34}, {-99.9f, 99}, {-100.0f, 100}, {-115.0f, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(yardLineAt(glm::vec3(5.0f, 0.0f, c.z)), c.yardLine) << c.z;
    }
}

TEST(Score, ThePlayClockRunsUntilTheFirstOutcome) {
    PlayState play;
    advancePlayClock(play, 0.25f);
    advancePlayClock(play, 0.5f);
    EXPECT_FLOAT_EQ(play.clockSeconds, 0.75f);
    play.firstOutcome = Outcome::Tackle;
    advancePlayClock(play, 0.5f);
    EXPECT_FLOAT_EQ(play.clockSeconds, 0.75f);
}

TEST(Score, OutcomeLinesGiveTheTimeOrTheYardLine) {
    EXPECT_EQ(outcomeScoreLine(Outcome::Touchdown, 12.34f, glm::vec3(0.0f, 0.0f, -101.0f)), "Touchdown in 12.34 s");
    EXPECT_EQ(outcomeScoreLine(Outcome::Touchdown, 9.005f, glm::vec3(0.0f)), "Touchdown in 9.01 s");
    EXPECT_EQ(outcomeScoreLine(Outcome::Tackle, 3.0f, glm::vec3(0.0f, 0.0f, -34.2f)), "Tackled at the 34 yard line");
}

// Only a play's first outcome counts, however often the contacts repeat it or a second outcome follows, until
// a new play starts the count afresh.
TEST(Score, EachPlayCountsItsFirstOutcomeOnce) {
    RunScore score;
    EXPECT_TRUE(countOutcomes(score, {eventAt(GameEventKind::Tackle, -12.5f)}));
    EXPECT_FALSE(
        countOutcomes(score, {eventAt(GameEventKind::Tackle, -30.0f), eventAt(GameEventKind::Touchdown, -100.0f)}));
    EXPECT_EQ(score.tackles, 1);
    EXPECT_EQ(score.touchdowns, 0);
    EXPECT_EQ(score.best, (BestRecord{std::nullopt, 12}));

    // A new play starts the count afresh; the touchdown of the new one counts.
    EXPECT_FALSE(
        countOutcomes(score, {eventAt(GameEventKind::PowerUpPickedUp, -5.0f), eventAt(GameEventKind::NewPlay, 0.0f)}));
    EXPECT_TRUE(countOutcomes(score, {eventAt(GameEventKind::Touchdown, -99.9f)}));
    EXPECT_EQ(score.touchdowns, 1);
    EXPECT_EQ(score.best, (BestRecord{2000, 100}));
    EXPECT_TRUE(score.playSetNewBest);
}

// R released in the frame that scored: the new play has reset its clock before the count, but the touchdown
// keeps the time it was scored at, and the new play starts uncounted.
TEST(Score, AnOutcomeAndANewPlayInOneFrameKeepTheOutcomesTime) {
    RunScore score;
    EXPECT_TRUE(countOutcomes(
        score, {eventAt(GameEventKind::Touchdown, -100.0f, 11.5f), eventAt(GameEventKind::NewPlay, 0.0f, 0.0f)}));
    EXPECT_EQ(score.best.touchdownCentiseconds, 1150);
    EXPECT_FALSE(score.playCounted);
    EXPECT_FALSE(score.playSetNewBest);
}

TEST(Score, TheBestImprovesOnlyWhenBeaten) {
    const struct {
        BestRecord before;
        GameEventKind outcome;
        float clockSeconds;
        float z;
        bool improved;
        BestRecord after;
    } cases[] = {
        {{1021, 100}, GameEventKind::Touchdown, 10.20f, -100.0f, true, {1020, 100}},
        {{1021, 100}, GameEventKind::Touchdown, 10.21f, -100.0f, false, {1021, 100}},
        {{1021, 100}, GameEventKind::Touchdown, 15.0f, -100.0f, false, {1021, 100}},
        {{std::nullopt, 56}, GameEventKind::Touchdown, 15.0f, -100.0f, true, {1500, 100}},
        {{std::nullopt, 56}, GameEventKind::Tackle, 15.0f, -57.5f, true, {std::nullopt, 57}},
        {{std::nullopt, 56}, GameEventKind::Tackle, 15.0f, -56.5f, false, {std::nullopt, 56}},
        {{}, GameEventKind::Tackle, 1.0f, 2.0f, true, {std::nullopt, 0}},
    };
    for (const auto& c : cases) {
        RunScore score;
        score.best = c.before;
        EXPECT_EQ(countOutcomes(score, {eventAt(c.outcome, c.z, c.clockSeconds)}), c.improved)
            << c.clockSeconds << " " << c.z;
        EXPECT_EQ(score.best, c.after) << c.clockSeconds << " " << c.z;
        EXPECT_EQ(score.playSetNewBest, c.improved && c.outcome == GameEventKind::Touchdown);
    }
}
}  // namespace
