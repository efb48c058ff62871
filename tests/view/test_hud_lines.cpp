/*
 * Checks the HUD texts that plain PlayState and RunScore values produce. The first test calls the
 * two formatting functions directly; the others run composeHudLines and pass its result through
 * textsOf, so line positions play no part in them. No state passes between the tests.
 */
#include "view/hud_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> textsOf(const std::vector<OverlayLine>& lines) {
    std::vector<std::string> texts;
    for (const OverlayLine& line : lines) {
        texts.push_back(line.text);
    }
    return texts;
}

TEST(HudLines, TheClockAndTheBestReadAsTheyAreKept) {
    // The expected texts fit a time rounded to hundredths and then cut to tenths: 9.96 is 996
    // hundredths and reads 9.9, while 59.999 becomes 6000 and reads 60.0.
    const struct {
        float seconds;
        const char* clock;
    } clocks[] = {{0.0f, "TIME 0.0"}, {12.34f, "TIME 12.3"}, {9.96f, "TIME 9.9"}, {59.999f, "TIME 60.0"}};
    for (const auto& clock : clocks) {
        EXPECT_EQ(clockLine(clock.seconds), clock.clock) << clock.seconds;
    }
    EXPECT_EQ(bestLine(BestRecord{}), "BEST -");
    EXPECT_EQ(bestLine(BestRecord{1021, 56}), "BEST 10.21");
    EXPECT_EQ(bestLine(BestRecord{905, std::nullopt}), "BEST 9.05");
}

TEST(HudLines, TheCountersShowThePlayAndTheRun) {
    PlayState play;
    play.truckMoves = 2;
    play.clockSeconds = 12.34f;
    // The yard is the negated z with its fraction cut, not rounded: -34.6 reads YARD 34.
    play.playerPosition = glm::vec3(3.0f, 0.0f, -34.6f);
    play.runnerMoved = true;
    RunScore score;
    score.touchdowns = 2;
    score.tackles = 5;
    score.best = {1021, 56};
    // ElementsAre fixes both the order and the number of lines, so an extra line such as the start
    // card would fail here.
    EXPECT_THAT(
        textsOf(composeHudLines(play, score)),
        testing::ElementsAre("Trucks: 2", "TIME 12.3", "YARD 34", "TD 2  TACKLED 5", "BEST 10.21", "LONGEST 56"));
}

// A paused play says how it goes on.
TEST(HudLines, APausedPlayShowsPausedAndHowToResume) {
    PlayState play;
    play.runnerMoved = true;
    play.paused = true;
    EXPECT_THAT(textsOf(composeHudLines(play, RunScore{})),
                testing::IsSupersetOf({std::string("PAUSED"), std::string("P: RESUME")}));
    play.paused = false;
    EXPECT_THAT(textsOf(composeHudLines(play, RunScore{})), testing::Not(testing::Contains(std::string("PAUSED"))));
}

// The start card stays until the runner first moves, the play is decided or four seconds are played.
TEST(HudLines, TheStartCardShowsOnlyAtTheStartOfAPlay) {
    // 3.9 and 4.0 pin the time limit from both sides. The moved and tackled rows stay below four
    // seconds, so each has a single reason to hide the card.
    const struct {
        bool moved;
        float seconds;
        Outcome outcome;
        bool shown;
    } cases[] = {
        {false, 0.0f, Outcome::None, true}, {false, 3.9f, Outcome::None, true},    {false, 4.0f, Outcome::None, false},
        {true, 0.5f, Outcome::None, false}, {false, 1.0f, Outcome::Tackle, false},
    };
    for (const auto& moment : cases) {
        PlayState play;
        play.runnerMoved = moment.moved;
        play.clockSeconds = moment.seconds;
        play.firstOutcome = moment.outcome;
        const std::vector<std::string> texts = textsOf(composeHudLines(play, RunScore{}));
        EXPECT_EQ(showsStartCard(play), moment.shown) << moment.seconds;
        // testing::Value turns the matcher into a bool, so one check covers both presence and
        // absence.
        EXPECT_EQ(testing::Value(texts, testing::Contains(kStartCardRunLine)), moment.shown) << moment.seconds;
        EXPECT_EQ(testing::Value(texts, testing::Contains(kStartCardKeysLine)), moment.shown) << moment.seconds;
    }
}

// "NEW BEST" only under the banner of the touchdown that set it; a tackle's longer gain does not show it.
TEST(HudLines, NewBestShowsUnderTheBannerOfARecordTouchdown) {
    PlayState play;
    play.firstOutcome = Outcome::Touchdown;
    RunScore score;
    score.playSetNewBest = true;
    EXPECT_THAT(textsOf(composeHudLines(play, score)), testing::Contains("NEW BEST"));
    score.playSetNewBest = false;
    EXPECT_THAT(textsOf(composeHudLines(play, score)), testing::Not(testing::Contains("NEW BEST")));
    // The flag is set again so that the outcome alone must suppress the line.
    play.firstOutcome = Outcome::Tackle;
    score.playSetNewBest = true;
    EXPECT_THAT(textsOf(composeHudLines(play, score)), testing::Not(testing::Contains("NEW BEST")));
}
}  // namespace
