// The bots' choices from a chosen view, without a field.
#include "simulation/runner_bots.h"

#include <gtest/gtest.h>

namespace {
constexpr float kFrameSeconds = 1.0f / 60.0f;

RunnerView viewWith(glm::vec3 runner, std::vector<glm::vec3> tacklers, std::vector<glm::vec3> powerUps = {},
                    int truckMoves = 0) {
    RunnerView view;
    view.deltaSeconds = kFrameSeconds;
    view.runner = runner;
    view.tacklers = std::move(tacklers);
    view.powerUps = std::move(powerUps);
    view.truckMoves = truckMoves;
    return view;
}

// Tacklers across the middle ahead, the widest opening right of x = 8; the one at x = -20 is out of sight.
const std::vector<glm::vec3> kWallLeftOfEight{{-20, -1, -10}, {-9, -1, -10}, {-2, -1, -10}, {3, -1, -10},
                                               {8, -1, -10}};

TEST(SeekerBot, SteersForTheWidestGapAhead) {
    RunnerBotMemory memory;
    const PlayerKeys keys = chooseRunnerKeys(RunnerBot::Seeker, memory, viewWith({0, 0, 0}, kWallLeftOfEight));
    EXPECT_TRUE(keys.forward);
    EXPECT_TRUE(keys.right);
    EXPECT_FALSE(keys.left);
    EXPECT_FLOAT_EQ(memory.targetX, 16.0f);
}

// A power-up near the way to the gap wins over the gap; one far off it does not.
TEST(SeekerBot, TurnsForAPowerUpNearItsPathOnly) {
    const struct {
        float powerUpX;
        bool goesLeft;
    } cases[] = {{-3.0f, true}, {-6.0f, false}};
    for (const auto& c : cases) {
        RunnerBotMemory memory;
        const PlayerKeys keys = chooseRunnerKeys(RunnerBot::Seeker, memory,
                                                 viewWith({0, 0, 0}, kWallLeftOfEight, {{c.powerUpX, -1, -6}}));
        EXPECT_EQ(keys.left, c.goesLeft) << c.powerUpX;
    }
}

// A truck goes on a tackler close ahead, one press at a time, and only with trucks left.
TEST(SeekerBot, SpendsATruckOnATacklerCloseAhead) {
    RunnerBotMemory memory;
    const RunnerView close = viewWith({0, 0, 0}, {{0.5f, -1, -2}}, {}, 2);
    EXPECT_TRUE(chooseRunnerKeys(RunnerBot::Seeker, memory, close).truck);
    EXPECT_FALSE(chooseRunnerKeys(RunnerBot::Seeker, memory, close).truck) << "F is let go between presses";
    EXPECT_TRUE(chooseRunnerKeys(RunnerBot::Seeker, memory, close).truck);

    RunnerBotMemory fresh;
    EXPECT_FALSE(chooseRunnerKeys(RunnerBot::Seeker, fresh, viewWith({0, 0, 0}, {{0, -1, -4}}, {}, 2)).truck);
    EXPECT_FALSE(chooseRunnerKeys(RunnerBot::Seeker, fresh, viewWith({0, 0, 0}, {{0, -1, 1.5f}}, {}, 2)).truck)
        << "behind";
    EXPECT_FALSE(chooseRunnerKeys(RunnerBot::Seeker, fresh, viewWith({0, 0, 0}, {{0, -1, -2}}, {}, 0)).truck);
}

// Out sideways to its line with no forward key, then straight on.
TEST(SidelineBot, GoesOutToItsLineThenRunsStraight) {
    RunnerBotMemory memory;
    // Tacklers crowd the left, so the right line is the clearer one.
    const std::vector<glm::vec3> tacklers{{-20, -1, -10}, {-16, -1, -10}, {4, -1, -10}};
    PlayerKeys keys = chooseRunnerKeys(RunnerBot::Sideline, memory, viewWith({0, 0, 0}, tacklers));
    EXPECT_TRUE(keys.right);
    EXPECT_FALSE(keys.forward);
    keys = chooseRunnerKeys(RunnerBot::Sideline, memory, viewWith({22.1f, 0, 0}, tacklers));
    EXPECT_TRUE(keys.forward);
    EXPECT_FALSE(keys.right || keys.left);
    keys = chooseRunnerKeys(RunnerBot::Sideline, memory, viewWith({21.0f, 0, -5}, tacklers));
    EXPECT_TRUE(keys.forward) << "once on its line it stays on W";
}
}  // namespace
