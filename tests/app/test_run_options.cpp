/*
 * Pins down how a command line becomes an action, a set of options or an error message. Each test
 * hands parseCommandLine a list of words without the program name, then looks at the action first,
 * since that tells whether the options or the error text matter. Accepted lines are checked field
 * by field, rejected ones by their exact message, so rewording a message in the parser means
 * changing the table here too. The last test reads the usage text, whose line layout the manual
 * page test also relies on.
 */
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
    EXPECT_FALSE(result.options.overrideWindowSettings);
    EXPECT_FALSE(result.options.overrideCameraSettings);
    EXPECT_FALSE(result.options.overrideRendererSettings);
    EXPECT_FALSE(result.options.hasScreenshotName);
    // Zero stands for no --frames at all: the option itself takes nothing below 1, so the two
    // cannot be confused.
    EXPECT_EQ(result.options.maxFrames, 0);
    // The seed needs an optional where the frame count does not, because 0 is a seed a player may
    // ask for.
    EXPECT_FALSE(result.options.seed.has_value());
    EXPECT_FALSE(result.options.dataFolder.has_value());
    EXPECT_TRUE(result.options.saveBest);
    EXPECT_FALSE(result.options.overrideAudioSettings);
    EXPECT_FALSE(result.options.mute);
}

TEST(ParseCommandLine, SeedTakesEveryThirtyTwoBitNumber) {
    // The values include both ends of the range, 0 and 2^32 - 1 = 4294967295; the latter would not
    // fit a signed 32-bit integer. The first pair spells out its type because the list's element
    // type is deduced from it; the bare braces after it cannot supply one.
    for (const auto& [argument, seed] : {std::pair<const char*, std::uint32_t>{"--seed=0", 0u},
                                         {"--seed=2024", 2024u},
                                         {"--seed=4294967295", 4294967295u}}) {
        const CommandLineResult result = parseCommandLine({argument});
        ASSERT_EQ(result.action, CommandLineAction::Run) << argument << ": " << result.error;
        // An empty optional never equals a number, so this also fails when the seed was parsed but
        // not stored.
        EXPECT_EQ(result.options.seed, seed) << argument;
    }
}

TEST(ParseCommandLine, OptionsFillTheirFields) {
    // Paths come back exactly as typed, relative or absolute; each has its own value, so two
    // options that fill each other's field are caught.
    const CommandLineResult result =
        parseCommandLine({"--screenshot=front", "--window-settings=win.ini", "--camera-settings=cam.ini",
                          "--renderer-settings=/tmp/r.ini", "--frames=30", "--data-dir=/opt/fennick", "--no-save",
                          "--audio-settings=quiet.ini", "--mute"});
    ASSERT_EQ(result.action, CommandLineAction::Run) << result.error;
    const RunOptions& options = result.options;
    EXPECT_TRUE(options.takeScreenshot);
    EXPECT_TRUE(options.hasScreenshotName);
    EXPECT_EQ(options.screenshotName, "front");
    EXPECT_TRUE(options.overrideWindowSettings);
    EXPECT_EQ(options.windowSettingsPath, "win.ini");
    EXPECT_TRUE(options.overrideCameraSettings);
    EXPECT_EQ(options.cameraSettingsPath, "cam.ini");
    EXPECT_TRUE(options.overrideRendererSettings);
    EXPECT_EQ(options.rendererSettingsPath, "/tmp/r.ini");
    EXPECT_EQ(options.maxFrames, 30);
    EXPECT_EQ(options.dataFolder, "/opt/fennick");
    // The one option here that switches a field off: saveBest starts out true.
    EXPECT_FALSE(options.saveBest);
    EXPECT_TRUE(options.overrideAudioSettings);
    EXPECT_EQ(options.audioSettingsPath, "quiet.ini");
    EXPECT_TRUE(options.mute);
}

// getopt_long's spellings: the argument in the next word, unique abbreviations, and options after other words.
TEST(ParseCommandLine, EverySpellingOfAnOptionWithAnArgumentGivesTheSameValue) {
    // "--fr" works because no other option starts that way. In the last row --screenshot stands
    // before another word: its name is optional and counts only when joined with "=", so
    // "--frames" is read as the next option and not as the picture's name.
    const std::vector<std::vector<std::string>> spellings = {
        {"--frames=30"}, {"--frames", "30"}, {"--fr=30"}, {"--fr", "30"}, {"--screenshot", "--frames", "30"},
    };
    for (const auto& arguments : spellings) {
        const CommandLineResult result = parseCommandLine(arguments);
        ASSERT_EQ(result.action, CommandLineAction::Run) << testing::PrintToString(arguments) << ": " << result.error;
        EXPECT_EQ(result.options.maxFrames, 30) << testing::PrintToString(arguments);
    }
    // One word of the list is one value, so a space inside it does not split the path.
    EXPECT_EQ(parseCommandLine({"--camera-settings", "a b.ini"}).options.cameraSettingsPath, "a b.ini");
}

TEST(ParseCommandLine, UnsupportedFormatsAreCollectedInOrder) {
    // A repeated --unsupported-format adds to the list, where a second value could otherwise
    // replace the first.
    const CommandLineResult result = parseCommandLine(
        {"--unsupported-format=VK_FORMAT_R32G32B32_SFLOAT", "--unsupported-format=VK_FORMAT_D32_SFLOAT"});
    ASSERT_EQ(result.action, CommandLineAction::Run) << result.error;
    EXPECT_THAT(result.options.unsupportedFormats,
                testing::ElementsAre(VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_D32_SFLOAT));
}

TEST(ParseCommandLine, ScreenshotWithoutANameKeepsTheDefaultName) {
    const CommandLineResult result = parseCommandLine({"--screenshot"});
    EXPECT_TRUE(result.options.takeScreenshot);
    EXPECT_FALSE(result.options.hasScreenshotName);
}

TEST(ParseCommandLine, HelpAndVersionWinOverWhatFollows) {
    // The valid option in front does not hold --help back, and in the last case below the unknown
    // --bogus after --version does not turn the result into a rejection.
    EXPECT_EQ(parseCommandLine({"--frames=3", "--help"}).action, CommandLineAction::ShowHelp);
    EXPECT_EQ(parseCommandLine({"-h"}).action, CommandLineAction::ShowHelp);
    EXPECT_EQ(parseCommandLine({"--version", "--bogus"}).action, CommandLineAction::ShowVersion);
}

// The parser keeps no state between calls: a rejected line leaves nothing behind for the next one.
TEST(ParseCommandLine, AParseAfterARejectedOneStartsAfresh) {
    // This line fails only at its last word, after --frames has already taken 3. getopt_long keeps
    // its place in the global optind, so a parser built on it has to reset that before each parse.
    EXPECT_EQ(parseCommandLine({"--frames", "3", "--bogus"}).action, CommandLineAction::Reject);
    const CommandLineResult result = parseCommandLine({"--frames=4"});
    EXPECT_EQ(result.action, CommandLineAction::Run) << result.error;
    EXPECT_EQ(result.options.maxFrames, 4);
}

TEST(ParseCommandLine, BadArgumentsAreRejectedInGetoptsWords) {
    // The number rows hold what a lenient conversion would let through: strtol skips a leading
    // space, takes a plus sign and stops quietly at the x of "12x". Squeezed into 32 bits,
    // 4294967296 would become seed 0 and -1 would become 4294967295. "--frames" followed by "-4"
    // takes the next word as its value despite the dash, so the complaint is about the number, not
    // about an unknown option. "--s" fits two options and is refused with both named.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=3"}, "unrecognized option '--bogus=3'"},
        {{"--screenshots"}, "unrecognized option '--screenshots'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-hx"}, ""},  // -h acts before the unknown letter is read
        {{"frames=3"}, "unexpected argument 'frames=3'"},
        {{"--frames=5", "extra"}, "unexpected argument 'extra'"},
        {{"--screenshot", "name"}, "unexpected argument 'name'"},
        {{"--frames"}, "option '--frames' requires an argument"},
        {{"--camera-settings"}, "option '--camera-settings' requires an argument"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"--frames="}, "invalid argument '' for '--frames': a whole number of at least 1 is needed"},
        {{"--frames=0"}, "invalid argument '0' for '--frames': a whole number of at least 1 is needed"},
        {{"--frames", "-4"}, "invalid argument '-4' for '--frames': a whole number of at least 1 is needed"},
        {{"--frames=+4"}, "invalid argument '+4' for '--frames': a whole number of at least 1 is needed"},
        {{"--frames=12x"}, "invalid argument '12x' for '--frames': a whole number of at least 1 is needed"},
        {{"--frames= 5"}, "invalid argument ' 5' for '--frames': a whole number of at least 1 is needed"},
        {{"--frames=99999999999999999999"},
         "invalid argument '99999999999999999999' for '--frames': a whole number of at least 1 is needed"},
        {{"--screenshot="}, "invalid argument '' for '--screenshot': a file name is needed"},
        {{"--window-settings="}, "invalid argument '' for '--window-settings': a path is needed"},
        {{"--camera-settings="}, "invalid argument '' for '--camera-settings': a path is needed"},
        {{"--renderer-settings="}, "invalid argument '' for '--renderer-settings': a path is needed"},
        {{"--data-dir="}, "invalid argument '' for '--data-dir': a folder is needed"},
        {{"--audio-settings="}, "invalid argument '' for '--audio-settings': a path is needed"},
        {{"--mute=yes"}, "option '--mute' doesn't allow an argument"},
        {{"--unsupported-format="},
         "invalid argument '' for '--unsupported-format': one of the formats the game chooses from is needed"},
        {{"--unsupported-format=R32G32B32_SFLOAT"},
         "invalid argument 'R32G32B32_SFLOAT' for '--unsupported-format': one of the formats the game chooses from is "
         "needed"},
        {{"--unsupported-format=VK_FORMAT_R8G8B8A8_UNORM"},
         "invalid argument 'VK_FORMAT_R8G8B8A8_UNORM' for '--unsupported-format': one of the formats the game chooses "
         "from is needed"},
        {{"--seed"}, "option '--seed' requires an argument"},
        {{"--seed="}, "invalid argument '' for '--seed': a whole number from 0 to 4294967295 is needed"},
        {{"--seed=-1"}, "invalid argument '-1' for '--seed': a whole number from 0 to 4294967295 is needed"},
        {{"--seed=+1"}, "invalid argument '+1' for '--seed': a whole number from 0 to 4294967295 is needed"},
        {{"--seed=4294967296"}, "invalid argument '4294967296' for '--seed': a whole number from 0 to 4294967295 is needed"},
        {{"--seed=12x"}, "invalid argument '12x' for '--seed': a whole number from 0 to 4294967295 is needed"},
        {{"--seed= 3"}, "invalid argument ' 3' for '--seed': a whole number from 0 to 4294967295 is needed"},
        {{"--s=1"}, "option '--s' is ambiguous; possibilities: '--screenshot' '--seed'"},
    };
    for (const auto& c : cases) {
        const CommandLineResult result = parseCommandLine(c.arguments);
        const std::string what = testing::PrintToString(c.arguments);
        // An empty error marks a row that is not rejected but ends in the help text, so the two
        // checks below must be skipped for it.
        if (*c.error == '\0') {
            EXPECT_EQ(result.action, CommandLineAction::ShowHelp) << what;
            continue;
        }
        EXPECT_EQ(result.action, CommandLineAction::Reject) << what;
        EXPECT_EQ(result.error, c.error) << what;
    }
}

TEST(UsageText, NamesTheProgramAndEveryOption) {
    const std::string usage = usageText();
    EXPECT_THAT(usage, testing::StartsWith("Usage: fennick [options]\n"));
    for (const char* option : {"--screenshot[=NAME]", "--window-settings=PATH", "--camera-settings=PATH",
                               "--renderer-settings=PATH", "--frames=N", "--seed=N", "--unsupported-format=NAME",
                               "--no-save", "--audio-settings=PATH", "--mute", "-h, --help", "--version"}) {
        // The line break and two spaces in front tie the match to the start of an option's line,
        // so a mention inside another option's description does not count. The space behind it
        // ends the synopsis: "--seed=N" would not be satisfied by "--seed=NUMBER".
        EXPECT_THAT(usage, testing::HasSubstr("\n  " + std::string(option) + " ")) << option;
    }
}
}  // namespace
