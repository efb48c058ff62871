#pragma once
// The words of the heads-up display, as lines of the square overlay layout: the counters along the top, the
// start card with the keys at the start of a play, "PAUSED" with "P: RESUME" under it, and once the play is
// decided the keys that go on from there and, after a record touchdown, "NEW BEST" under the banner.
#include "game/play_state.h"
#include "game/score.h"
#include "view/overlay_layout.h"

#include <string>
#include <vector>

inline constexpr const char* kStartCardRunLine = "W A S D / ARROWS: RUN   F: TRUCK";
inline constexpr const char* kStartCardKeysLine = "P: PAUSE   R: NEW PLAY   ESC: QUIT";
// The start card shows until the runner first moves, the play is decided or this much of it has been played.
inline constexpr float kStartCardSeconds = 4.0f;

// Whether the start card is shown in this state of the play.
bool showsStartCard(const PlayState& play);

// The clock as the HUD shows it, in tenths: "TIME 12.3".
std::string clockLine(float clockSeconds);
// The best touchdown time, "BEST 10.21", or "BEST -" before there is one.
std::string bestLine(const BestRecord& best);

// Every line the HUD shows for this play and score.
std::vector<OverlayLine> composeHudLines(const PlayState& play, const RunScore& score);
