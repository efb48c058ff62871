// The game's window changed under it while frames run: resized, minimised and restored, full screen, or
// destroyed; and other errors in the middle of a run. A run either goes on drawing edge to edge at the
// window's real size and ends with status 0 on Escape, or ends with status 1 and its message; never by a
// signal, and never with a validation message.
#include "e2e/game_session.h"
#include "support/log_lines.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

// Last, since Xlib's macros (None, Status, Bool) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {
namespace fs = std::filesystem;
using testing::ContainsRegex;

const std::regex& recreatedLine() {
    static const std::regex pattern("^" + logLinePattern("LOG", "Swapchain recreated at [0-9]+ x [0-9]+", "Main") + "$");
    return pattern;
}

std::regex recreatedAt(int width, int height) {
    return std::regex("^" +
                      literalLogLine("LOG",
                                     "Swapchain recreated at " + std::to_string(width) + " x " + std::to_string(height),
                                     "Main") +
                      "$");
}

// The share of near-white pixels: a swapchain that kept its old size leaves white strips in a larger window,
// while the field, the sky and the runner's mask are all darker.
double whiteShare(const Picture& picture) {
    if (picture.rgb.empty()) {
        return 1.0;
    }
    std::size_t white = 0;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        white += picture.rgb[i] >= 250 && picture.rgb[i + 1] >= 250 && picture.rgb[i + 2] >= 250 ? 1 : 0;
    }
    return static_cast<double>(white) / static_cast<double>(picture.rgb.size() / 3);
}

// Takes pictures a frame apart until one has the size; the X server may report the new size a moment late.
Picture pictureOfSize(StillGame& session, int width, int height) {
    Picture picture;
    for (int attempt = 0; attempt < 20; ++attempt) {
        picture = session.game->capture();
        if (picture.width == width && picture.height == height) {
            break;
        }
        session.waitForFrames(1);
    }
    return picture;
}

std::string windowSettings(int width, int height, bool fullscreen) {
    return "[window]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
           "\nfullscreen = " + (fullscreen ? "true" : "false") + "\ntitle = Fennick\n";
}

TEST(WindowChanges, AResizedWindowIsDrawnEdgeToEdgeAtItsNewSize) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const struct {
        int width;
        int height;
    } sizes[] = {{1100, 900}, {480, 360}};
    for (const auto& size : sizes) {
        const std::size_t before = game.outputLines().size();
        ASSERT_TRUE(game.resizeWindow(size.width, size.height));
        ASSERT_TRUE(game.waitForOutputLines(recreatedAt(size.width, size.height), 1, kFrameTimeout, before))
            << "no new swapchain at " << size.width << " x " << size.height << "\n" << game.standardOutput();
        ASSERT_TRUE(session.waitForFrames(2));
        const Picture picture = pictureOfSize(session, size.width, size.height);
        EXPECT_EQ(picture.width, size.width);
        EXPECT_EQ(picture.height, size.height);
        EXPECT_LT(whiteShare(picture), 0.01) << "white strips at " << size.width << " x " << size.height;
        // One line per recreation: a resize is one change of size.
        EXPECT_EQ(game.countOutputLines(recreatedLine(), before), 1);
    }
    expectCleanEscape(game);
}

// What a window manager does to a window it minimises: the ICCCM state property set to iconic (3) or normal (1).
bool setWindowState(const std::string& windowId, long state) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long value[2] = {state, None};
    XChangeProperty(display, static_cast<Window>(std::stoul(windowId)), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// User and system time of the process so far, in clock ticks.
long cpuTicks(pid_t pid) {
    const std::string text = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::stol(field);
        } else if (i == 15) {
            system = std::stol(field);
        }
    }
    return user + system;
}

// A minimised window is not drawn and the game sleeps in the window system instead of spinning; restored,
// it draws again.
TEST(WindowChanges, AMinimisedWindowWaitsWithoutDrawingUntilItIsRestored) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_TRUE(setWindowState(game.windowId(), 3));
    // The frame in progress when the state changed may still finish.
    std::this_thread::sleep_for(std::chrono::seconds(2 * kTimeScale));
    const int framesWhenMinimised = game.countOutputLines(runnerLine());
    const long ticksWhenMinimised = cpuTicks(game.pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(game.countOutputLines(runnerLine()), framesWhenMinimised) << "frames ran while minimised";
    // Spinning would take the full three seconds of processor time; sleeping takes next to none.
    EXPECT_LT(cpuTicks(game.pid()) - ticksWhenMinimised, sysconf(_SC_CLK_TCK) / 2);

    const std::size_t restoredAt = game.outputLines().size();
    ASSERT_TRUE(setWindowState(game.windowId(), 1));
    ASSERT_TRUE(session.waitForFrames(2)) << "no frames after the window was restored";
    // The five seconds spent minimised are no time step: the game stood still meanwhile.
    float longestStep = 0.0f;
    for (std::size_t i = restoredAt; i < game.outputLines().size(); ++i) {
        float x = 0.0f;
        float z = 0.0f;
        float deltaSeconds = 0.0f;
        if (std::sscanf(game.outputLines()[i].c_str(), "runner %f %f dt %f", &x, &z, &deltaSeconds) == 3) {
            longestStep = std::max(longestStep, deltaSeconds);
        }
    }
    EXPECT_LT(longestStep, 2.5f * kTimeScale);
    expectCleanEscape(game);
}

// A full-screen window takes the screen's size (the suite's X server is 1280 x 1024), and so does the
// swapchain: the validation layer reports any other size.
TEST(WindowChanges, AFullScreenWindowIsDrawnEdgeToEdgeAtTheScreensSize) {
    StillGame session(testScript("still_tacklers.lua"), windowSettings(800, 800, true));
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    const Picture picture = pictureOfSize(session, 1280, 1024);
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 1024);
    EXPECT_LT(whiteShare(picture), 0.01);
    expectCleanEscape(game);
}

struct MidRunFailure {
    const char* name;
    std::function<bool(StillGame&)> fail;
    const char* message;  // the whole line on standard error, and the message of the ERROR line
};

const MidRunFailure kMidRunFailures[] = {
    {"ShaderRemovedThenF5Released",
     [](StillGame& session) {
         fs::remove(session.tree.root() / "assets/shaders/texture.frag");
         return session.game->tapKey("F5");
     },
     R"(Unable to load file\[.*texture\.frag\]\.)"},
    {"WindowDestroyedUnderTheGame", [](StillGame& session) { return session.game->destroyWindow(); },
     R"(vk::Device::acquireNextImageKHR: ErrorSurfaceLostKHR|vk::Queue::presentKHR: ErrorSurfaceLostKHR|)"
     R"(The window's surface can no longer be drawn to: VK_ERROR_SURFACE_LOST_KHR)"},
};

void PrintTo(const MidRunFailure& failure, std::ostream* stream) { *stream << failure.name; }

class MidRun : public testing::TestWithParam<MidRunFailure> {};

// With the validation layer loaded, a fatal error after the first frames used to end in a segfault.
TEST_P(MidRun, AFatalErrorEndsWithStatusOneAndItsMessageNeverASignal) {
    const MidRunFailure& failure = GetParam();
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_TRUE(failure.fail(session));
    const std::optional<ExitStatus> status = game.waitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal << "\n" << game.standardError();
    EXPECT_EQ(status->code, 1);
    EXPECT_THAT(game.standardError(), testing::MatchesRegex(std::string("(") + failure.message + ")\n"));
    EXPECT_THAT(game.standardOutput(),
                ContainsRegex("(^|\n)" + logLinePattern("ERROR", std::string("(") + failure.message + ")", "[A-Za-z]+")));
    expectNoProblems(game);
}

INSTANTIATE_TEST_SUITE_P(Failures, MidRun, testing::ValuesIn(kMidRunFailures),
                         [](const testing::TestParamInfo<MidRunFailure>& testCase) { return testCase.param.name; });

// A screenshot run whose file cannot be completed (the file size limit stands in for a full disk) ends
// with status 1 and the system's reason, and an earlier screenshot of that name is left as it was.
TEST(Screenshot, OneThatCannotBeCompletedLeavesThePreviousFileAsItWas) {
    ProjectCopy tree;
    const fs::path folder = tree.root() / "shots";
    const std::string previous = "P6\n1\n1\n255\n\x10\x20\x30";
    tree.writeFile("shots/shot.ppm", previous);
    // In 512-byte blocks: far below the 1,920,015 bytes of the picture. Ignoring the signal makes the
    // write fail with its reason instead of ending the game.
    tree.writeFile("build/bin/limited_run.sh", "#!/bin/sh\nulimit -f 1024\ntrap '' XFSZ\nexec ./fennick \"$@\"\n");
    fs::permissions(tree.root() / "build/bin/limited_run.sh", fs::perms::owner_all);
    GameProcess game(tree.root() / "build/bin/limited_run.sh", {"--screenshot=" + (folder / "shot").string()});
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "the screenshot run did not end";
    ASSERT_TRUE(status->exited) << "ended by signal " << status->signal;
    EXPECT_EQ(status->code, 1);
    EXPECT_THAT(game.standardOutput(),
                ContainsRegex("(^|\n)ERROR:   Could not write the whole screenshot file '[^']*shot\\.ppm': File too large"));
    EXPECT_THAT(game.standardOutput(), testing::Not(testing::HasSubstr("Screenshot saved to disk")));
    EXPECT_EQ(readFile(folder / "shot.ppm"), previous);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary file is left";
    expectNoProblems(game);
}
}  // namespace
