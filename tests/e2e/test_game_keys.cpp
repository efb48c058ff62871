// The built game driven with real key events on its own X server; what it draws is read back from the
// window. The tacklers stand still, so a picture changes only when the rendering does (and where the
// power-ups turn, which the tolerances allow for).
#include "e2e/game_session.h"
#include "support/log_lines.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {
using testing::ContainsRegex;

// Escape acts on release: the frame in progress ends, then the shutdown runs in full.
TEST(GameKeys, EscapeReleasedEndsTheRunWithStatusZeroAfterAFullShutdown) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_TRUE(game.keyDown("Escape"));
    ASSERT_TRUE(session.waitForFrames(2)) << "a pressed Escape must not end the run";
    const int framesBeforeRelease = game.countOutputLines(runnerLine()) / kTacklerCount;
    ASSERT_TRUE(game.keyUp("Escape"));
    const std::optional<ExitStatus> status = game.waitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running after Escape was released";
    EXPECT_TRUE(status->exited) << "signal " << status->signal;
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(game.standardError(), "");
    const std::string out = game.standardOutput();
    EXPECT_THAT(out, testing::Not(ContainsRegex("(^|\n)ERROR:")));
    // The release is seen at the next event poll, so at most the frame in progress and one more run.
    EXPECT_LE(game.countOutputLines(runnerLine()) / kTacklerCount, framesBeforeRelease + 2);
    expectNoProblems(game);
}

TEST(GameKeys, F1ReleasedTurnsThePictureIntoWireframeAndF1AgainTurnsItBack) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture filled = session.captureSteadyPicture();
    ASSERT_FALSE(filled.rgb.empty()) << "no steady picture";

    Picture seen;
    ASSERT_TRUE(game.tapKey("F1"));
    EXPECT_TRUE(game.waitForPictureUnlike(filled, kChangedPictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(filled, seen);
    ASSERT_TRUE(game.tapKey("F1"));
    EXPECT_TRUE(game.waitForPictureLike(filled, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(filled, seen);
    expectCleanEscape(game);
}

// Culling cycles none, back, front: the third release is back at the first picture.
TEST(GameKeys, F2ReleasedThreeTimesReturnsToTheFirstPicture) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture first = session.captureSteadyPicture();
    ASSERT_FALSE(first.rgb.empty()) << "no steady picture";

    double largestChange = 0.0;
    for (int release = 1; release <= 2; ++release) {
        ASSERT_TRUE(game.tapKey("F2"));
        ASSERT_TRUE(session.waitForFrames(3));
        const Picture seen = session.captureSteadyPicture();
        largestChange = std::max(largestChange, differingPixelShare(first, seen));
    }
    // Without a visible cull mode the last check would prove nothing.
    EXPECT_GT(largestChange, kChangedPictureShare) << "neither back nor front culling changed the picture";
    Picture seen;
    ASSERT_TRUE(game.tapKey("F2"));
    EXPECT_TRUE(game.waitForPictureLike(first, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(first, seen);
    expectCleanEscape(game);
}

class DisplayFlagKey : public testing::TestWithParam<const char*> {};

TEST_P(DisplayFlagKey, ReleasedChangesThePictureAndReleasedAgainChangesItBack) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture plain = session.captureSteadyPicture();
    ASSERT_FALSE(plain.rgb.empty()) << "no steady picture";

    Picture seen;
    ASSERT_TRUE(game.tapKey(GetParam()));
    EXPECT_TRUE(game.waitForPictureUnlike(plain, kChangedPictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(plain, seen);
    ASSERT_TRUE(game.tapKey(GetParam()));
    EXPECT_TRUE(game.waitForPictureLike(plain, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(plain, seen);
    expectCleanEscape(game);
}

INSTANTIATE_TEST_SUITE_P(NormalsAndTextureCoordinates, DisplayFlagKey, testing::Values("n", "t"),
                         [](const testing::TestParamInfo<const char*>& testCase) {
                             return std::string(testCase.param) == "n" ? "N" : "T";
                         });

// A key held for a few frames (long enough for the X server to repeat it) counts once, at its release.
TEST(GameKeys, HeldF2ChangesNothingUntilItIsReleased) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture first = session.captureSteadyPicture();
    ASSERT_FALSE(first.rgb.empty()) << "no steady picture";

    ASSERT_TRUE(game.keyDown("F2"));
    // The hold is the input: longer than the X server's repeat delay, and several frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(session.waitForFrames(4));
    const Picture held = game.capture();
    EXPECT_LT(differingPixelShare(first, held), kSamePictureShare) << "the picture changed while F2 was held";
    ASSERT_TRUE(game.keyUp("F2"));
    ASSERT_TRUE(session.waitForFrames(3));
    const Picture afterOne = session.captureSteadyPicture();
    ASSERT_TRUE(game.tapKey("F2"));
    ASSERT_TRUE(session.waitForFrames(3));
    const Picture afterTwo = session.captureSteadyPicture();
    EXPECT_GT(std::max(differingPixelShare(first, afterOne), differingPixelShare(first, afterTwo)),
              kChangedPictureShare)
        << "the releases did not change the cull mode";
    // Held and released once, then released twice more: three releases in all, back to the start.
    Picture seen;
    ASSERT_TRUE(game.tapKey("F2"));
    EXPECT_TRUE(game.waitForPictureLike(first, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(first, seen);
    expectCleanEscape(game);
}

const std::regex& hotReloadLine() {
    static const std::regex pattern(
        "^" + literalLogLine("LOG", "About to hot-reload 12 known graphics pipelines...", "Kestrel") + "$");
    return pattern;
}

TEST(GameKeys, F5ReleasedReloadsTheTwelvePipelinesAndTheGameGoesOn) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture before = session.captureSteadyPicture();
    ASSERT_FALSE(before.rgb.empty()) << "no steady picture";

    ASSERT_TRUE(game.keyDown("F5"));
    ASSERT_TRUE(session.waitForFrames(1));
    EXPECT_EQ(game.countOutputLines(hotReloadLine()), 0) << "the reload must wait for the release";
    ASSERT_TRUE(game.keyUp("F5"));
    ASSERT_TRUE(game.waitForOutputLines(hotReloadLine(), 1, kFrameTimeout)) << game.standardOutput();
    // Enough frames for the replaced pipelines to be destroyed, while new ones draw the same scene.
    ASSERT_TRUE(session.waitForFrames(4));
    Picture seen;
    EXPECT_TRUE(game.waitForPictureLike(before, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(before, seen);
    ASSERT_TRUE(game.tapKey("F5"));
    ASSERT_TRUE(game.waitForOutputLines(hotReloadLine(), 2, kFrameTimeout));
    ASSERT_TRUE(session.waitForFrames(4));
    expectCleanEscape(game);
}

// A shader broken while the game runs keeps its old pipeline; once repaired, the next reload takes it.
TEST(GameKeys, F5AfterAShaderWasBrokenReportsItAndTheGameGoesOn) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture before = session.captureSteadyPicture();
    ASSERT_FALSE(before.rgb.empty()) << "no steady picture";

    const std::filesystem::path shader = session.tree.root() / "assets/shaders/texture.frag";
    const std::string original = readFile(shader);
    ASSERT_FALSE(original.empty());
    session.tree.writeFile("assets/shaders/texture.frag", original + "\nthis line is not GLSL\n");
    ASSERT_TRUE(game.tapKey("F5"));
    ASSERT_TRUE(game.waitForOutputLines(hotReloadLine(), 1, kFrameTimeout)) << game.standardOutput();
    const std::regex report(R"(^ERROR:   Failed to (preprocess|parse|link) shader\[[^\]]*texture\.frag\] of kind\[GLSLANG_STAGE_FRAGMENT\])");
    EXPECT_TRUE(game.waitForOutputLines(report, 1, kFrameTimeout)) << game.standardOutput();
    ASSERT_TRUE(session.waitForFrames(4)) << "the game stopped after the failed reload";
    Picture seen;
    EXPECT_TRUE(game.waitForPictureLike(before, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(before, seen);

    session.tree.writeFile("assets/shaders/texture.frag", original);
    const int reports = game.countOutputLines(report);
    ASSERT_TRUE(game.tapKey("F5"));
    ASSERT_TRUE(game.waitForOutputLines(hotReloadLine(), 2, kFrameTimeout));
    ASSERT_TRUE(session.waitForFrames(4));
    EXPECT_EQ(game.countOutputLines(report), reports) << "the repaired shader was reported again";
    EXPECT_TRUE(game.waitForPictureLike(before, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(before, seen);
    // The compiler's own log, quoted in the report, has ERROR lines of its own.
    expectCleanEscape(game, std::regex(R"(^ERROR:   Failed to parse shader\[|^ERROR: [^\n]*texture\.frag:[0-9]+: |^ERROR: [0-9]+ compilation errors\.)"));
}

// A shader that compiles but reads a binding its layout lacks would crash a driver; the reload keeps the old ones.
TEST(GameKeys, F5AfterAShaderStoppedFittingItsLayoutReportsItAndTheGameGoesOn) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture before = session.captureSteadyPicture();
    ASSERT_FALSE(before.rgb.empty()) << "no steady picture";

    session.tree.writeFile("assets/shaders/texture.frag",
                           "#version 450\nlayout(set = 0, binding = 7) uniform Tint { vec4 color; } tint;\n"
                           "layout(location = 0) out vec4 fragColor;\nvoid main() { fragColor = tint.color; }\n");
    ASSERT_TRUE(game.tapKey("F5"));
    ASSERT_TRUE(game.waitForOutputLines(hotReloadLine(), 1, kFrameTimeout)) << game.standardOutput();
    const std::regex report(
        R"(^ERROR:   Shader does not fit its pipeline's descriptor layout\[[^\]]*texture\.frag\] of kind\[GLSLANG_STAGE_FRAGMENT\]$)");
    // One report for each of the six pipelines that use the shader.
    EXPECT_TRUE(game.waitForOutputLines(report, 6, kFrameTimeout)) << game.standardOutput();
    ASSERT_TRUE(session.waitForFrames(4)) << "the game stopped after the refused reload";
    Picture seen;
    EXPECT_TRUE(game.waitForPictureLike(before, kSamePictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(before, seen);
    expectCleanEscape(game, std::regex(R"(^ERROR:   Shader does not fit its pipeline's descriptor layout\[)"));
}

TEST(GameKeys, HoldingWMovesTheRunnerAndTheCameraFollows) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture start = session.captureSteadyPicture();
    ASSERT_FALSE(start.rgb.empty()) << "no steady picture";
    const RunnerPosition before = lastRunnerPosition(game.outputLines());
    ASSERT_TRUE(before.known);

    // Held for a second and a half of game time (at least three frames), at 12.5 units per second: the
    // runner covers well over ten units whatever the frame rate.
    ASSERT_TRUE(game.keyDown("w"));
    ASSERT_TRUE(session.waitForFrames(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(game.keyUp("w"));
    ASSERT_TRUE(session.waitForFrames(3));
    const RunnerPosition after = lastRunnerPosition(game.outputLines());
    EXPECT_LT(after.z, before.z - 5.0f) << "the runner did not run towards the end zone";
    EXPECT_NEAR(after.x, before.x, 1.0f);
    Picture seen;
    // Units along the field move its lines and grow the tacklers: a few units change 10 to 17 % of the pixels,
    // where a still scene changes fewer than kSamePictureShare.
    constexpr double kFollowedPictureShare = 0.05;
    EXPECT_TRUE(game.waitForPictureUnlike(start, kFollowedPictureShare, kPictureTimeout, seen))
        << "share of changed pixels: " << differingPixelShare(start, seen);
    expectCleanEscape(game);
}

// "PAUSED" is drawn from y = -0.55 to -0.5 in device coordinates, centred: this rectangle holds it.
double pausedLineChange(const Picture& before, const Picture& after) {
    const int w = before.width;
    const int h = before.height;
    return differingPixelShareIn(before, after, w * 42 / 100, h * 22 / 100, w * 58 / 100, h * 26 / 100);
}

// While paused no tackler script runs (so no runner line is written), the runner stays put with S and then
// W held, and the picture stands still even where the power-ups turn; P again lets him run.
TEST(GameKeys, PReleasedPausesTheRunnerWhileKeysAreHeldAndPAgainLetsHimRun) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture playing = session.captureSteadyPicture();
    ASSERT_FALSE(playing.rgb.empty()) << "no steady picture";
    const RunnerPosition start = lastRunnerPosition(game.outputLines());
    ASSERT_TRUE(start.known);

    ASSERT_TRUE(game.tapKey("p"));
    // The frame in progress when P was released, and the one that sees the release, still run their
    // scripts: the pause has begun once a second goes by without a runner line.
    int linesWhenPaused = game.countOutputLines(runnerLine());
    for (int wait = 0; wait < 20; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 * kTimeScale));
        const int lines = game.countOutputLines(runnerLine());
        if (lines == linesWhenPaused) {
            break;
        }
        linesWhenPaused = lines;
    }
    for (const char* key : {"s", "w"}) {
        ASSERT_TRUE(game.keyDown(key));
        std::this_thread::sleep_for(std::chrono::milliseconds(2000 * kTimeScale));
        if (std::string(key) == "s") {
            ASSERT_TRUE(game.keyUp(key));
        }
    }
    const Picture paused = game.capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * kTimeScale));
    const Picture stillPaused = game.capture();
    EXPECT_EQ(game.countOutputLines(runnerLine()), linesWhenPaused) << "the tacklers' scripts ran while paused";
    ASSERT_FALSE(paused.rgb.empty());
    EXPECT_LT(differingPixelShare(paused, stillPaused, 0), 0.001) << "the picture moved while paused";
    EXPECT_GT(pausedLineChange(playing, paused), 0.05) << "no PAUSED on the screen";
    const RunnerPosition held = lastRunnerPosition(game.outputLines());
    EXPECT_NEAR(held.z, start.z, 0.05f);

    // W is still held: once resumed, the runner runs.
    ASSERT_TRUE(game.tapKey("p"));
    ASSERT_TRUE(session.waitForFrames(4)) << "the game did not resume";
    // The runner covers less ground in a quicker frame, so a few frames more may be needed for a unit.
    RunnerPosition running = lastRunnerPosition(game.outputLines());
    for (int more = 0; more < 10 && running.z >= start.z - 1.0f; ++more) {
        ASSERT_TRUE(session.waitForFrames(4)) << "the game stopped after resuming";
        running = lastRunnerPosition(game.outputLines());
    }
    ASSERT_TRUE(game.keyUp("w"));
    EXPECT_LT(running.z, start.z - 1.0f) << "the runner did not run after P was released again";
    expectCleanEscape(game);
}

// The events are still polled while paused, so Escape still ends the run.
TEST(GameKeys, EscapeWhilePausedStillEndsTheRun) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_TRUE(game.tapKey("p"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * kTimeScale));
    expectCleanEscape(game);
}
}  // namespace
