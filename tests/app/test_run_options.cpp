#include "app/run_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {
TEST(ParseCommandLine, NoArgumentsKeepTheDefaults) {
    const CommandLineResult result = parseCommandLine({});
    EXPECT_EQ(result.action, CommandLineAction::Run);
    EXPECT_FALSE(result.options.takeScreenshot);
    EXPECT_FALSE(result.options.overrideCameraSettings);
    EXPECT_FALSE(result.options.overrideRendererSettings);
    EXPECT_FALSE(result.options.hasScreenshotName);
    EXPECT_EQ(result.options.maxFrames, 0);
    EXPECT_FALSE(result.options.seed.has_value());
}

TEST(ParseCommandLine, SeedTakesEveryThirtyTwoBitNumber) {
    for (const auto& [argument, seed] : {std::pair<const char*, std::uint32_t>{"--seed=0", 0u},
                                         {"--seed=2024", 2024u},
                                         {"--seed=4294967295", 4294967295u}}) {
        const CommandLineResult result = parseCommandLine({argument});
        ASSERT_EQ(result.action, CommandLineAction::Run) << argument << ": " << result.error;
        EXPECT_EQ(result.options.seed, seed) << argument;
    }
}

TEST(ParseCommandLine, OptionsFillTheirFields) {
    const CommandLineResult result = parseCommandLine({"--screenshot=front", "--camera-settings=cam.ini",
                                                       "--renderer-settings=/tmp/r.ini", "--frames=30"});
    ASSERT_EQ(result.action, CommandLineAction::Run) << result.error;
    const RunOptions& options = result.options;
    EXPECT_TRUE(options.takeScreenshot);
    EXPECT_TRUE(options.hasScreenshotName);
    EXPECT_EQ(options.screenshotName, "front");
    EXPECT_TRUE(options.overrideCameraSettings);
    EXPECT_EQ(options.cameraSettingsPath, "cam.ini");
    EXPECT_TRUE(options.overrideRendererSettings);
    EXPECT_EQ(options.rendererSettingsPath, "/tmp/r.ini");
    EXPECT_EQ(options.maxFrames, 30);
}

TEST(ParseCommandLine, ScreenshotWithoutANameKeepsTheDefaultName) {
    const CommandLineResult result = parseCommandLine({"--screenshot"});
    EXPECT_TRUE(result.options.takeScreenshot);
    EXPECT_FALSE(result.options.hasScreenshotName);
}

TEST(ParseCommandLine, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(parseCommandLine({"--frames=3", "--help"}).action, CommandLineAction::ShowHelp);
    EXPECT_EQ(parseCommandLine({"--version", "--bogus"}).action, CommandLineAction::ShowVersion);
}

TEST(ParseCommandLine, BadArgumentsAreRejected) {
    const std::vector<std::vector<std::string>> rejectedLines = {
        {"--bogus"},
        {"frames=3"},
        {"--frames"},
        {"--frames="},
        {"--frames=0"},
        {"--frames=-4"},
        {"--frames=+4"},
        {"--frames=12x"},
        {"--frames= 5"},
        {"--frames=99999999999999999999"},
        {"--screenshot="},
        {"--screenshots"},
        {"--camera-settings="},
        {"--camera-settings"},
        {"--renderer-settings="},
        {"--frames=5", "extra"},
        {"--seed"},
        {"--seed="},
        {"--seed=-1"},
        {"--seed=+1"},
        {"--seed=4294967296"},
        {"--seed=12x"},
        {"--seed= 3"},
    };
    for (const auto& arguments : rejectedLines) {
        const CommandLineResult result = parseCommandLine(arguments);
        EXPECT_EQ(result.action, CommandLineAction::Reject) << testing::PrintToString(arguments);
        EXPECT_FALSE(result.error.empty()) << testing::PrintToString(arguments);
    }
}

TEST(UsageText, NamesTheProgramAndEveryOption) {
    const std::string usage = usageText("./fennick");
    EXPECT_THAT(usage, testing::StartsWith("Usage: ./fennick [options]\n"));
    for (const char* option : {"--screenshot", "--screenshot=NAME", "--camera-settings=PATH", "--renderer-settings=PATH",
                               "--frames=N", "--seed=N", "--help", "--version"}) {
        EXPECT_THAT(usage, testing::HasSubstr(option));
    }
}
}  // namespace
