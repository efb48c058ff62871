#pragma once
// Runner strategies that stand in for a player: each frame they see what a player sees on the screen
// (where the runner, the tacklers and the power-ups not yet taken are, how many trucks are left) and
// choose the keys. They never see the tacklers' scripts.
#include "game/player_control.h"

#include <glm/vec3.hpp>

#include <array>
#include <string_view>
#include <vector>

enum class RunnerBot {
    Idle,      // no key
    Straight,  // W only
    Sideline,  // out to |x| = 22 on one side, then W
    Seeker,    // W, steering for the widest gap ahead, taking power-ups near its path, trucking through
};
inline constexpr std::array<RunnerBot, 4> kRunnerBots{RunnerBot::Idle, RunnerBot::Straight, RunnerBot::Sideline,
                                                      RunnerBot::Seeker};

// The bot's name in lower case, as the balance table prints it.
std::string_view runnerBotName(RunnerBot bot);

// What a player sees at one frame.
struct RunnerView {
    float deltaSeconds = 0.0f;  // the frame's time step
    glm::vec3 runner{0.0f};
    std::vector<glm::vec3> tacklers;
    std::vector<glm::vec3> powerUps;  // the ones not yet picked up
    int truckMoves = 0;
    bool bursting = false;  // a truck burst is running
};

// What a bot remembers from frame to frame; a new play starts from a fresh value.
struct RunnerBotMemory {
    bool started = false;
    float sidelineSide = 0.0f;    // -1 or +1 once chosen
    bool onSideline = false;      // the sideline bot has reached its line
    float targetX = 0.0f;         // the seeker's gap
    float previousRunnerX = 0.0f;
    bool truckWasPressed = false;
};

// The keys the bot presses this frame.
PlayerKeys chooseRunnerKeys(RunnerBot bot, RunnerBotMemory& memory, const RunnerView& view);
