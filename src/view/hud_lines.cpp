/*
 * Turns a play state and the run's score into the positioned text lines of the display.
 * composeHudLines starts from five counter lines that are present in every state, then appends
 * optional lines according to the state's flags, taking words from the small formatters and the
 * start x from centred or rightAligned. Nothing is kept between calls, so each call builds the
 * list afresh.
 */
#include "view/hud_lines.h"


namespace {
constexpr const char* kPausedLine = "PAUSED";
constexpr const char* kResumeLine = "P: RESUME";
constexpr const char* kAfterOutcomeLine = "R: PLAY AGAIN   ESC: QUIT";
constexpr const char* kNewBestLine = "NEW BEST";

// Rows of the square layout, each the bottom edge of its glyphs.
constexpr float kTopRowY = -0.9f;
constexpr float kSecondRowY = -0.8f;
constexpr float kThirdRowY = -0.7f;
constexpr float kPausedY = -0.5f;
constexpr float kResumeY = -0.4f;
// Below the banner strip, which ends at y = 0.1.
constexpr float kAfterOutcomeY = 0.25f;
constexpr float kNewBestY = 0.37f;
constexpr float kStartCardY = 0.55f;
constexpr float kStartCardSecondY = 0.65f;

// The right column ends a glyph short of the right edge, however long its numbers grow.
constexpr float kRightColumnEnd = 0.95f;

OverlayLine centred(const std::string& text, float y) { return {text, centredLineX(text), y}; }
OverlayLine rightAligned(const std::string& text, float y) {
    // Each character takes one glyph width, so the start moves left as the text grows: "LONGEST
    // 12" has ten characters and starts at 0.95 - 0.5 = 0.45.
    return {text, kRightColumnEnd - kOverlayGlyphSize * static_cast<float>(text.size()), y};
}
}  // namespace

bool showsStartCard(const PlayState& play) {
    return !play.runnerMoved && play.firstOutcome == Outcome::None && play.clockSeconds < kStartCardSeconds;
}

std::string clockLine(float clockSeconds) {
    // Integer division drops the hundredths instead of rounding them: 1239 centiseconds become 123
    // tenths, shown as "TIME 12.3".
    const int tenths = clockCentiseconds(clockSeconds) / 10;
    return "TIME " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string bestLine(const BestRecord& best) {
    if (!best.touchdownCentiseconds) {
        return "BEST -";
    }
    return "BEST " + centisecondsText(*best.touchdownCentiseconds);
}

std::vector<OverlayLine> composeHudLines(const PlayState& play, const RunScore& score) {
    std::vector<OverlayLine> lines = {
        {"Trucks: " + std::to_string(play.truckMoves), -0.95f, kTopRowY},
        {clockLine(play.clockSeconds), -0.35f, kTopRowY},
        rightAligned("YARD " + std::to_string(yardLineAt(play.playerPosition)), kTopRowY),
        {"TD " + std::to_string(score.touchdowns) + "  TACKLED " + std::to_string(score.tackles), -0.95f, kSecondRowY},
        rightAligned(bestLine(score.best), kSecondRowY),
    };
    // This tests whether a gain is recorded, not its size, so a recorded 0 still gets its line.
    if (score.best.longestGainYards) {
        lines.push_back(rightAligned("LONGEST " + std::to_string(*score.best.longestGainYards), kThirdRowY));
    }
    if (play.paused) {
        lines.push_back(centred(kPausedLine, kPausedY));
        lines.push_back(centred(kResumeLine, kResumeY));
    }
    if (play.firstOutcome != Outcome::None) {
        lines.push_back(centred(kAfterOutcomeLine, kAfterOutcomeY));
        if (play.firstOutcome == Outcome::Touchdown && score.playSetNewBest) {
            lines.push_back(centred(kNewBestLine, kNewBestY));
        }
    }
    // The card never joins the outcome lines, because showsStartCard requires Outcome::None, but
    // it can share the screen with the paused lines.
    if (showsStartCard(play)) {
        lines.push_back(centred(kStartCardRunLine, kStartCardY));
        lines.push_back(centred(kStartCardKeysLine, kStartCardSecondY));
    }
    return lines;
}
