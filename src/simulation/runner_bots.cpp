#include "simulation/runner_bots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float kSidelineX = 22.0f;        // where the sideline bot runs, 4.5 inside the field's edge
constexpr float kSeekerSight = 15.0f;      // the seeker weighs the tacklers this near and ahead
constexpr float kPowerUpReach = 4.0f;      // it turns for a power-up this near its path
constexpr float kTruckReach = 2.5f;        // and spends a truck on a tackler this near ahead
constexpr float kRunningRoomX = 24.0f;     // gaps end here, short of the field's edge at 26.5
constexpr float kKeepGapShare = 0.8f;      // it keeps its gap while that is this share of the widest
constexpr float kBesideRunner = 0.5f;      // a tackler this far behind the runner still counts as ahead
constexpr float kSteerLeadSeconds = 0.1f;  // it steers for where its drift takes it, about the control's lag
constexpr float kSteerDeadBand = 0.25f;    // and lets a smaller miss be

// How far ahead (towards the end zone) the point lies from the runner.
float aheadOf(const RunnerView& view, const glm::vec3& point) { return view.runner.z - point.z; }

float distanceOnField(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float nearestTacklerDistance(const RunnerView& view, glm::vec3 point) {
    float nearest = std::numeric_limits<float>::max();
    for (const glm::vec3& tackler : view.tacklers) {
        nearest = std::min(nearest, distanceOnField(tackler, point));
    }
    return nearest;
}

void steerTowards(PlayerKeys& keys, float targetX, float expectedX, float deadBand) {
    const float miss = targetX - expectedX;
    keys.right = miss > deadBand;
    keys.left = miss < -deadBand;
}

struct Gap {
    float left;
    float right;
    float width() const { return right - left; }
    float centre() const { return (left + right) / 2.0f; }
};

// The gaps across the running room between the tacklers ahead within sight.
std::vector<Gap> gapsAhead(const RunnerView& view) {
    std::vector<float> edges{-kRunningRoomX, kRunningRoomX};
    for (const glm::vec3& tackler : view.tacklers) {
        if (aheadOf(view, tackler) > -kBesideRunner && distanceOnField(tackler, view.runner) <= kSeekerSight) {
            edges.push_back(std::clamp(tackler.x, -kRunningRoomX, kRunningRoomX));
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<Gap> gaps;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        gaps.push_back({edges[i - 1], edges[i]});
    }
    return gaps;
}

// The widest gap, unless the one it is heading for is nearly as wide: switching on every small change
// would leave it dithering between two.
float chooseGapX(const RunnerView& view, float currentTargetX) {
    const std::vector<Gap> gaps = gapsAhead(view);
    const Gap widest = *std::max_element(gaps.begin(), gaps.end(),
                                         [](const Gap& a, const Gap& b) { return a.width() < b.width(); });
    for (const Gap& gap : gaps) {
        if (gap.left <= currentTargetX && currentTargetX <= gap.right &&
            gap.width() >= kKeepGapShare * widest.width()) {
            return gap.centre();
        }
    }
    return widest.centre();
}

// The x of the nearest power-up ahead within sight that lies near the runner's path, straight on or
// towards targetX, or targetX when there is none.
float powerUpOrGapX(const RunnerView& view, float targetX) {
    float chosenX = targetX;
    float nearestAhead = std::numeric_limits<float>::max();
    for (const glm::vec3& powerUp : view.powerUps) {
        const float ahead = aheadOf(view, powerUp);
        if (ahead <= -kBesideRunner || ahead > kSeekerSight || ahead >= nearestAhead) {
            continue;
        }
        const float low = std::min(view.runner.x, targetX) - kPowerUpReach;
        const float high = std::max(view.runner.x, targetX) + kPowerUpReach;
        if (low <= powerUp.x && powerUp.x <= high) {
            chosenX = powerUp.x;
            nearestAhead = ahead;
        }
    }
    return chosenX;
}

PlayerKeys sidelineKeys(RunnerBotMemory& memory, const RunnerView& view) {
    if (!memory.started) {
        // The side whose line is clearer some way ahead, as a player would pick it.
        const float leftRoom = nearestTacklerDistance(view, {-kSidelineX, 0.0f, view.runner.z - 10.0f});
        const float rightRoom = nearestTacklerDistance(view, {kSidelineX, 0.0f, view.runner.z - 10.0f});
        memory.sidelineSide = rightRoom > leftRoom ? 1.0f : -1.0f;
    }
    if (view.runner.x * memory.sidelineSide >= kSidelineX) {
        memory.onSideline = true;
    }
    PlayerKeys keys;
    if (memory.onSideline) {
        keys.forward = true;
    } else {
        keys.right = memory.sidelineSide > 0.0f;
        keys.left = memory.sidelineSide < 0.0f;
    }
    return keys;
}

PlayerKeys seekerKeys(RunnerBotMemory& memory, const RunnerView& view) {
    if (!memory.started) {
        memory.targetX = view.runner.x;
        memory.previousRunnerX = view.runner.x;
    }
    memory.targetX = chooseGapX(view, memory.targetX);
    const float steerX = powerUpOrGapX(view, memory.targetX);
    const float velocityX =
        view.deltaSeconds > 0.0f ? (view.runner.x - memory.previousRunnerX) / view.deltaSeconds : 0.0f;
    memory.previousRunnerX = view.runner.x;

    PlayerKeys keys;
    keys.forward = true;
    steerTowards(keys, steerX, view.runner.x + velocityX * kSteerLeadSeconds, kSteerDeadBand);

    bool tacklerClose = false;
    for (const glm::vec3& tackler : view.tacklers) {
        tacklerClose = tacklerClose ||
                       (aheadOf(view, tackler) > -kBesideRunner && distanceOnField(tackler, view.runner) < kTruckReach);
    }
    // A burst needs a fresh press of F, so the key is let go for a frame after each press.
    keys.truck = tacklerClose && view.truckMoves > 0 && !view.bursting && !memory.truckWasPressed;
    memory.truckWasPressed = keys.truck;
    return keys;
}
}  // namespace

std::string_view runnerBotName(RunnerBot bot) {
    switch (bot) {
        case RunnerBot::Idle: return "idle";
        case RunnerBot::Straight: return "straight";
        case RunnerBot::Sideline: return "sideline";
        case RunnerBot::Seeker: return "seeker";
    }
    return "?";
}

PlayerKeys chooseRunnerKeys(RunnerBot bot, RunnerBotMemory& memory, const RunnerView& view) {
    PlayerKeys keys;
    switch (bot) {
        case RunnerBot::Idle: break;
        case RunnerBot::Straight: keys.forward = true; break;
        case RunnerBot::Sideline: keys = sidelineKeys(memory, view); break;
        case RunnerBot::Seeker: keys = seekerKeys(memory, view); break;
    }
    memory.started = true;
    return keys;
}
