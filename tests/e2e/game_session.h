#pragma once
// A game started for one test in a private project tree, with a tackler script of the test's own whose
// tacklers report the runner's position every frame, and with settings files of the test's own.
#include "e2e/game_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline constexpr int kTacklerCount = 40;
// Start-up compiles twelve pipelines and builds the scene on the CPU; sanitizer builds are much slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTimeScale = 4;  // a sanitized game runs its frames several times slower
#else
inline constexpr int kTimeScale = 1;
#endif
inline constexpr Milliseconds kStartTimeout{240000 * kTimeScale};
inline constexpr Milliseconds kFrameTimeout{60000 * kTimeScale};
inline constexpr Milliseconds kPictureTimeout{60000 * kTimeScale};
inline constexpr Milliseconds kExitTimeout{120000 * kTimeScale};

// Pictures that differ in fewer pixels than this are the same scene (the power-ups keep turning).
inline constexpr double kSamePictureShare = 0.02;
// Pictures that differ in more pixels than this show a changed rendering.
inline constexpr double kChangedPictureShare = 0.10;

inline std::string testDataFile(const std::string& name) {
    return std::string(FENNICK_SOURCE_DIR) + "/tests/e2e/data/" + name;
}

// The "runner x z dt" lines that every still tackler prints once a frame.
inline const std::regex& runnerLine() {
    static const std::regex pattern(R"(^runner -?[0-9.]+ -?[0-9.]+ dt )");
    return pattern;
}

// The text of the test script of that name in tests/e2e/data.
std::string testScript(const std::string& name);
// The repository's tackler script, with every tackler also reporting the runner once a frame.
std::string shippedScriptReportingTheRunner();

struct RunnerPosition {
    float x = 0.0f;
    float z = 0.0f;
    float deltaSeconds = 0.0f;  // the time step of the frame that reported it
    bool known = false;
};

// The position in the last runner line of the output lines, or, with framesAgo, that many frames
// earlier (every tackler reports once a frame).
RunnerPosition lastRunnerPosition(const std::vector<std::string>& lines, int framesAgo = 0);

struct StillGame {
    ProjectCopy tree;
    std::unique_ptr<GameProcess> game;

    // Copies the project, puts the script text (still tacklers by default) in place of the tackler
    // script and, when given, the window settings text in place of window.ini, and starts the game with
    // the test's renderer and camera settings and the extra environment entries.
    explicit StillGame(const std::string& tacklerScript = testScript("still_tacklers.lua"),
                       const std::string& windowSettings = "", std::vector<std::string> environment = {});

    // Waits for the frame loop to run count more frames; false after the timeout or the game's exit.
    bool waitForFrames(int count, Milliseconds timeout = kFrameTimeout);
    // Waits for the window, focuses it and waits for the first frames; false on failure.
    bool startPlaying();
    // Captures, a few frames apart, until two pictures in a row differ in less than maxShare of their
    // pixels; an empty picture after the timeout.
    Picture captureSteadyPicture(double maxShare = 0.01, Milliseconds timeout = kPictureTimeout);
};

// Starts the game of a session whose tacklers park beside the field (parked_tacklers.lua) and waits until
// every one has; field is the picture taken then.
void startWithTheTacklersParked(StillGame& session, Picture& field);
// Waits until the game has paused: the frame in progress, and the one that sees the pause, still run the
// scripts, so the pause has begun once a second goes by without a runner line. False when it never stood still.
bool waitUntilPaused(GameProcess& game);

// The share of changed pixels where "PAUSED" and "P: RESUME" below it are drawn (from y = -0.55 to -0.35 in
// device coordinates, centred).
double pauseLinesChange(const Picture& before, const Picture& after);

// Releases Escape and checks that the game shut down with status 0, nothing on standard error, no
// ERROR line except those that match expectedErrors, and no validation or sanitizer report.
void expectCleanEscape(GameProcess& game, const std::regex& expectedErrors = std::regex("^$"));

// Checks that the output holds no validation message and no sanitizer report.
void expectNoProblems(const GameProcess& game);
