/*
 * Turns positions and clock times into yard lines and whole hundredths of a second, and folds a
 * frame's events into the run's tally and best. Times are compared and shown in the same
 * hundredths, so a touchdown that would print the same time as the best does not replace it.
 * playCounted lasts from one call to the next, which keeps a play's later outcomes out until a
 * NewPlay event clears it.
 */
#include "game/score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int yardLineAt(glm::vec3 position) {
    // The field runs towards -z; a yard line is reached once the runner is past it.
    const float yards = std::floor(-position.z);
    // Clamped before the cast: z = -34.7 gives 34, z = 5 gives 0 and z = -108 gives 100.
    return static_cast<int>(std::clamp(yards, 0.0f, static_cast<float>(kEndZoneYardLine)));
}

int clockCentiseconds(float clockSeconds) { return static_cast<int>(std::lround(clockSeconds * 100.0f)); }

std::string centisecondsText(int centiseconds) {
    char text[32];
    // The padding keeps the decimals in place: 1205 becomes "12.05", not "12.5".
    std::snprintf(text, sizeof(text), "%d.%02d", centiseconds / 100, centiseconds % 100);
    return text;
}

void advancePlayClock(PlayState& play, float deltaSeconds) {
    if (play.firstOutcome == Outcome::None) {
        play.clockSeconds += deltaSeconds;
    }
}

namespace {
// True when value beats the kept one (a missing one is beaten by anything).
template <typename Better>
bool improve(std::optional<int>& kept, int value, Better better) {
    // Both callers pass a strict comparison, so a value equal to the kept one changes nothing.
    if (kept && !better(value, *kept)) {
        return false;
    }
    kept = value;
    return true;
}
}  // namespace

bool countOutcomes(RunScore& score, const GameEventList& events) {
    bool improved = false;
    for (const GameEvent& event : events) {
        // Order matters: an outcome ahead of a NewPlay in the same list still counts for the old
        // play.
        if (event.kind == GameEventKind::NewPlay) {
            score.playCounted = false;
            score.playSetNewBest = false;
            continue;
        }
        const bool touchdown = event.kind == GameEventKind::Touchdown;
        if ((!touchdown && event.kind != GameEventKind::Tackle) || score.playCounted) {
            continue;
        }
        score.playCounted = true;
        const int gain = touchdown ? kEndZoneYardLine : yardLineAt(event.position);
        // A touchdown counts as the full 100 whatever its position, so the first one can set both
        // records.
        improved |= improve(score.best.longestGainYards, gain, std::greater<>());
        if (touchdown) {
            ++score.touchdowns;
            score.playSetNewBest =
                improve(score.best.touchdownCentiseconds, clockCentiseconds(event.clockSeconds), std::less<>());
            improved |= score.playSetNewBest;
        } else {
            ++score.tackles;
        }
    }
    return improved;
}

std::string outcomeScoreLine(Outcome outcome, float clockSeconds, glm::vec3 runnerPosition) {
    if (outcome == Outcome::Touchdown) {
        return "Touchdown in " + centisecondsText(clockCentiseconds(clockSeconds)) + " s";
    }
    return "Tackled at the " + std::to_string(yardLineAt(runnerPosition)) + " yard line";
}
