#pragma once
// What is counted: the play clock, the yard line the runner has reached, the run's tally of outcomes and the
// best that is kept from run to run. The field's units are yards: the start line is the 0 yard line, the end
// zone begins at the 100.
#include "game/game_events.h"
#include "game/play_state.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

inline constexpr int kEndZoneYardLine = 100;

// The yard line at a position: 0 at the start line or behind it, 100 in the end zone.
int yardLineAt(glm::vec3 position);

// The play clock in whole hundredths of a second, as it is shown and kept.
int clockCentiseconds(float clockSeconds);

// Hundredths of a second as they are written and shown: "12.34".
std::string centisecondsText(int centiseconds);

// Advances the play clock by one frame's game time until the play has its first outcome.
void advancePlayClock(PlayState& play, float deltaSeconds);

// The best of every run so far; either part may be missing (no touchdown yet, or no outcome at all).
struct BestRecord {
    std::optional<int> touchdownCentiseconds;  // the fastest touchdown
    std::optional<int> longestGainYards;       // the farthest yard line a play reached at its first outcome
    bool operator==(const BestRecord&) const = default;
};

// This run's tally and the best as it stands.
struct RunScore {
    int touchdowns = 0;
    int tackles = 0;
    BestRecord best;
    bool playCounted = false;     // the current play's first outcome is in the tally; reset by a new play
    bool playSetNewBest = false;  // the current play's touchdown beat the best time (or was the first one)
};

// Counts each play's first outcome among this frame's events into the tally and the best, with the clock the
// event carries (a new play may already have reset the play's own); a new play among them starts the count
// afresh. Returns true when the best improved, so it is to be kept.
bool countOutcomes(RunScore& score, const GameEventList& events);

// The log line that follows the first outcome: "Touchdown in 12.34 s" or "Tackled at the 34 yard line".
std::string outcomeScoreLine(Outcome outcome, float clockSeconds, glm::vec3 runnerPosition);
