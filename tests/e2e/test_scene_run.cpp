// The visible game through the built binary: the screenshot run's picture, a screenshot that cannot be
// written, a run under the validation layer's best-practices checks, the format fallbacks, and a long run
// after an outcome whose memory must stay flat.
#include "e2e/game_process.h"
#include "support/log_lines.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

const fs::path kExecutable = FENNICK_EXECUTABLE;
constexpr Milliseconds kRunTimeout{300000};

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const Picture& picture, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

// The first presented frame: sky in the clear colour above the horizon, grass below it, in a file of the
// swapchain's size with a binary PPM header.
TEST(ScreenshotRun, WritesTheFirstFrameWithTheSkyAboveAndTheFieldBelow) {
    const TemporaryFolder folder("fennick-scene-run-");
    const fs::path shot = folder / "start";
    GameProcess game(kExecutable, {"--screenshot=" + shot.string()});
    const auto status = game.waitForExit(kRunTimeout);
    ASSERT_TRUE(status.has_value()) << "the screenshot run did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0) << game.standardError();
    EXPECT_THAT(game.standardOutput(), HasSubstr("\nScreenshot saved to disk\n"));
    EXPECT_TRUE(problemLines(game.standardOutput(), game.standardError()).empty());

    const fs::path file = folder / "start.ppm";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 1920015u);
    std::ifstream in(file, std::ios::binary);
    std::string header(15, '\0');
    in.read(header.data(), 15);
    EXPECT_EQ(header, "P6\n800\n800\n255\n");

    const Picture picture = readPpm(file);
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 800);
    // The clear colour (0.14, 0.4, 0.37) lands sRGB-encoded in the swapchain image.
    for (const int x : {300, 400, 500}) {
        const Rgb sky = pixelAt(picture, x, 100);
        EXPECT_NEAR(sky.r, 104, 3) << "x " << x;
        EXPECT_NEAR(sky.g, 170, 3) << "x " << x;
        EXPECT_NEAR(sky.b, 163, 3) << "x " << x;
    }
    for (const int x : {150, 300, 500, 650}) {
        const Rgb grass = pixelAt(picture, x, 540);
        EXPECT_GT(grass.g, grass.r + 20) << "x " << x;
        EXPECT_GT(grass.g, grass.b + 20) << "x " << x;
    }
}

// A screenshot that cannot be written is no success: an error line, no success line, status 1 after a
// normal shutdown.
TEST(ScreenshotRun, AFileThatCannotBeWrittenEndsTheRunWithStatusOne) {
    GameProcess game(kExecutable, {"--screenshot=/nonexistent-folder/shot"});
    const auto status = game.waitForExit(kRunTimeout);
    ASSERT_TRUE(status.has_value()) << "the screenshot run did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_THAT(game.standardOutput(), testing::ContainsRegex(logLinePattern("ERROR", ".*", "Utils")));
    EXPECT_THAT(game.standardOutput(), Not(HasSubstr("Screenshot saved to disk")));
    EXPECT_THAT(game.standardError(), HasSubstr("The screenshot could not be written."));
    EXPECT_TRUE(problemLines(game.standardOutput(), game.standardError()).empty());
}

// The validation layer's best-practices checks on top of the synchronisation checks every run has.
const std::string kBestPracticesLayers =
    "VK_LAYER_ENABLES=VK_VALIDATION_FEATURE_ENABLE_BEST_PRACTICES_EXT:"
    "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT";

// What best practices may still report, and why each is sound here.
const std::map<std::string, std::string> kAcceptedBestPracticeReports = {
    {"UNASSIGNED-BestPractices-TransitionUndefinedToReadOnly",
     "the generated field texture's levels below the first are never written and never sampled (the sampler's "
     "maxLod is 0); they move from undefined to shader-read-only only so that the view over every level is in "
     "one layout, and their contents are meant to be discarded"},
};

// The validation lines of a run (any severity) whose message id is not in the accepted list.
std::vector<std::string> unacceptedValidationLines(const std::string& standardOutput) {
    static const std::regex validation(R"(messageIdNumber\[-?[0-9]+\], messageIdName\[([^\]]*)\])");
    std::vector<std::string> unaccepted;
    std::istringstream lines(standardOutput);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, validation) && kAcceptedBestPracticeReports.count(match[1].str()) == 0) {
            unaccepted.push_back(line);
        }
    }
    return unaccepted;
}

TEST(BestPractices, AGameRunReportsNothingBeyondTheAcceptedList) {
    GameProcess game(kExecutable, {"--frames=20"}, {kBestPracticesLayers});
    const auto status = game.waitForExit(kRunTimeout);
    ASSERT_TRUE(status.has_value()) << "the run did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0) << game.standardError();
    EXPECT_THAT(game.standardOutput(), HasSubstr("\nFrames: 20, "));
    EXPECT_THAT(unacceptedValidationLines(game.standardOutput()), testing::IsEmpty());
}

// A GPU without the preferred formats: the field texture is converted to half floats and the depth image takes
// the next depth format; the screenshot, copied inside its frame, still shows the grass.
TEST(ScreenshotRun, WithoutThePreferredFormatsTheFallbacksStillDrawTheField) {
    const TemporaryFolder folder("fennick-scene-run-");
    const fs::path shot = folder / "fallback";
    GameProcess game(kExecutable,
                     {"--screenshot=" + shot.string(), "--unsupported-format=VK_FORMAT_R32G32B32_SFLOAT",
                      "--unsupported-format=VK_FORMAT_R32G32B32A32_SFLOAT", "--unsupported-format=VK_FORMAT_D32_SFLOAT"},
                     {kBestPracticesLayers});
    const auto status = game.waitForExit(kRunTimeout);
    ASSERT_TRUE(status.has_value()) << "the screenshot run did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0) << game.standardError();
    const std::string out = game.standardOutput();
    EXPECT_THAT(out, testing::ContainsRegex("\n" + literalLogLine("LOG",
                                                                   "The generated field texture uses R16G16B16A16Sfloat, "
                                                                   "as the device does not support R32G32B32Sfloat for it",
                                                                   "Utils")));
    EXPECT_THAT(out, testing::ContainsRegex("\n" + literalLogLine("LOG",
                                                                   "The depth image uses X8D24UnormPack32, as the device "
                                                                   "does not support D32Sfloat for it",
                                                                   "Utils")));
    EXPECT_THAT(unacceptedValidationLines(out), testing::IsEmpty());

    const Picture picture = readPpm(folder / "fallback.ppm");
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 800);
    for (const int x : {150, 300, 500, 650}) {
        const Rgb grass = pixelAt(picture, x, 540);
        EXPECT_GT(grass.g, grass.r + 20) << "x " << x;
        EXPECT_GT(grass.g, grass.b + 20) << "x " << x;
    }
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Once the run is decided, every frame builds the banner's word anew; its buffers must be released again.
// The validation layer's own bookkeeping swings by megabytes, so this one run goes without it.
TEST(LongRun, MemoryStaysFlatWhileTheBannerIsShown) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in its quarantine, so resident memory grows by design";
#endif
    const TemporaryFolder noLayers("fennick-scene-run-");
    GameProcess game(kExecutable, {"--frames=100000"}, {"VK_LAYER_PATH=" + noLayers.path().string()});
    ASSERT_TRUE(game.waitForOutputLines(std::regex("GAME OVER"), 1, kRunTimeout)) << "the runner was never tackled";
    // The first frames with the banner settle the allocator and the driver's shader variants first.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const long before = residentKilobytes(game.pid());
    std::this_thread::sleep_for(std::chrono::seconds(40));
    const long after = residentKilobytes(game.pid());
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0) << "the game ended early:\n" << game.standardError();
    // A leak per frame shows as hundreds of megabytes here; a busy machine's slow frames may still settle a few.
    EXPECT_LT(after - before, 64 * 1024) << "resident memory grew from " << before << " kB to " << after << " kB";
}
}  // namespace
