/*
 * Tests the reader of INI settings files and readSettings, which fills a Settings object from the
 * shipped files, a player's copies and the paths given in RunOptions. Many tests write a small
 * file to a temporary folder, load it, then compare the values and the text printed during the
 * load. Because a load prints its messages at once, OutputCapture has to be started before the
 * load and finished before its text is compared. The fixtures keep the written files and the
 * XDG_CONFIG_HOME variable private to one test. Tables of labelled cases cover conversions,
 * overlong lines and camera ranges, and the label or the values appear in a failure message.
 */
#include "app/settings.h"

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/special_paths.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// Settings files of the test's own, written to a private folder and opened by their absolute path.
class SettingsFolder : public testing::Test {
protected:
    // Gives the path as a string, the form that SettingsFile and the path fields of RunOptions are
    // given here. Some loops pass the same name for each case, so a file has to be loaded before
    // the next call writes its successor.
    std::string writeIni(const std::string& name, const std::string& contents) {
        return folder.write(name, contents).string();
    }

    // GoogleTest builds a new fixture object for each test, so no test finds a file that another
    // one wrote here.
    const TemporaryFolder folder{"fennick-settings-"};
};

// Selects the SettingsFile accessor that readAs calls for a case. A new enumerator needs a branch
// there, or its cases read as an empty string.
enum class Read { Text, Integer, Real, Boolean };

// One row of the conversion table. Default and result are both held as text, so that rows for four
// different value types fit in one array and one comparison serves them all.
struct IniCase {
    const char* what;
    const char* contents;
    const char* section;
    const char* name;
    Read read;
    // Converted by readAs to the type of the accessor. Integer and Real rows need text that begins
    // with a number, because std::stol and std::stod throw std::invalid_argument otherwise. In a
    // Boolean row "true" means true and any other text means false.
    const char* defaultValue;
    // Has to match the text that readAs builds. For a Real row that is the std::to_string form
    // with six decimals, so 75.5 is expected as "75.500000"; the table calls std::to_string itself
    // to get the same form.
    std::string expected;
};

// Runs the one accessor the case asks for and turns its result back into text. The default goes
// through the same accessor, so a row whose lookup fails shows the default in the form of a
// converted value.
std::string readAs(const SettingsFile& file, const IniCase& c) {
    switch (c.read) {
        case Read::Text: return file.Get(c.section, c.name, c.defaultValue);
        case Read::Integer: return std::to_string(file.GetInteger(c.section, c.name, std::stol(c.defaultValue)));
        case Read::Real: return std::to_string(file.GetReal(c.section, c.name, std::stod(c.defaultValue)));
        case Read::Boolean:
            // std::to_string would give "1" or "0" for a bool, so the result is spelled out to
            // match the words used in the table.
            return file.GetBoolean(c.section, c.name, std::string(c.defaultValue) == "true") ? "true" : "false";
    }
    // Reached only when c.read holds none of the listed enumerators; it also gives the function a
    // return value on that path.
    return "";
}

TEST_F(SettingsFolder, ValuesAreConvertedByTheirAccessor) {
    // Each row changes one thing about the file or the lookup. Integers follow the C prefixes:
    // 0x400 is 4 * 256 = 1024, and 0600 is octal, 6 * 64 = 384 and not 600. Text after the digits
    // is dropped, so 1024px gives 1024, but abc has no digits at all and gives the default 800. An
    // empty value counts as present for text and gives "", whereas an empty boolean gives the
    // default. A key that occurs twice gives both values with a newline between them, even when
    // the first is empty.
    const IniCase cases[] = {
        {"section and key in any case", "[Window]\nWidth = 1024\n", "window", "width", Read::Integer, "800", "1024"},
        {"lookup in any case", "[window]\nwidth = 1024\n", "WINDOW", "WIDTH", Read::Integer, "800", "1024"},
        {"hexadecimal", "[window]\nwidth = 0x400\n", "window", "width", Read::Integer, "800", "1024"},
        {"leading zero is octal", "[window]\nwidth = 0600\n", "window", "width", Read::Integer, "800", "384"},
        {"trailing text ignored", "[window]\nwidth = 1024px\n", "window", "width", Read::Integer, "800", "1024"},
        {"no number", "[window]\nwidth = abc\n", "window", "width", Read::Integer, "800", "800"},
        {"negative kept", "[window]\nwidth = -5\n", "window", "width", Read::Integer, "800", "-5"},
        {"absent key", "[window]\nheight = 600\n", "window", "width", Read::Integer, "800", "800"},
        {"key of another section", "[camera]\nwidth = 600\n", "window", "width", Read::Integer, "800", "800"},
        {"real", "[camera]\nfov = 75.5\n", "camera", "fov", Read::Real, "60", std::to_string(75.5)},
        {"real with exponent", "[camera]\nfar = 1e3\n", "camera", "far", Read::Real, "100", std::to_string(1000.0)},
        {"real not a number", "[camera]\nfov = wide\n", "camera", "fov", Read::Real, "60", std::to_string(60.0)},
        {"Yes", "[window]\nfullscreen = Yes\n", "window", "fullscreen", Read::Boolean, "false", "true"},
        {"ON", "[window]\nfullscreen = ON\n", "window", "fullscreen", Read::Boolean, "false", "true"},
        {"1", "[window]\nfullscreen = 1\n", "window", "fullscreen", Read::Boolean, "false", "true"},
        {"2 keeps the default", "[window]\nfullscreen = 2\n", "window", "fullscreen", Read::Boolean, "false", "false"},
        {"off", "[renderer]\ndepthtest = off\n", "renderer", "depthtest", Read::Boolean, "true", "false"},
        {"No", "[renderer]\ndepthtest = No\n", "renderer", "depthtest", Read::Boolean, "true", "false"},
        {"empty boolean keeps the default", "[renderer]\ndepthtest =\n", "renderer", "depthtest", Read::Boolean, "true",
         "true"},
        {"repeated key joined", "[window]\ntitle = One\ntitle = Two\n", "window", "title", Read::Text, "Fennick",
         "One\nTwo"},
        {"repeated key after an empty value", "[window]\ntitle =\ntitle = Two\n", "window", "title", Read::Text,
         "Fennick", "\nTwo"},
        {"empty value is not the default", "[window]\ntitle =\n", "window", "title", Read::Text, "Fennick", ""},
        {"colon separator", "[window]\ntitle: Colon\n", "window", "title", Read::Text, "Fennick", "Colon"},
        {"comments and inline comments", "; a\n# b\n[window]\ntitle = Game ; note\n", "window", "title", Read::Text,
         "Fennick", "Game"},
        {"lines around a malformed one count", "[window]\nwidth = 640\nnot a setting\ntitle = Kept\n", "window", "title",
         Read::Text, "Fennick", "Kept"},
        {"line before a malformed one counts", "[window]\nwidth = 640\nnot a setting\n", "window", "width",
         Read::Integer, "800", "640"},
    };
    for (const IniCase& c : cases) {
        // A new object for each row keeps values of an earlier row out of the lookup, although the
        // file name stays the same.
        const SettingsFile file(writeIni("case.ini", c.contents));
        EXPECT_EQ(readAs(file, c), c.expected) << c.what;
    }
}

TEST_F(SettingsFolder, ErrorValueIsZeroOrTheFirstBadLine) {
    // Zero means that every line was understood, so line numbers have to count from 1 to stay
    // distinct from it.
    EXPECT_EQ(SettingsFile(writeIni("good.ini", "[window]\nwidth = 1\n")).ParseError(), 0);
    EXPECT_EQ(SettingsFile(writeIni("bad.ini", "[window]\nwidth = 1\nbad\nworse\n")).ParseError(), 3);
}

TEST_F(SettingsFolder, SectionsAreRecordedAsWritten) {
    // The header [Window] keeps its capital in the list although lookups ignore case. ElementsAre
    // also fixes the order, which is that of the file.
    const SettingsFile file(writeIni("sections.ini", "[Window]\nwidth = 1\n[camera]\nfov = 2\n"));
    EXPECT_THAT(file.Sections(), testing::ElementsAre("Window", "camera"));
}

TEST_F(SettingsFolder, MissingFileIsReportedOnceWithThePathAsGiven) {
    // Joining the paths creates nothing on disk, so the name is valid but no file stands behind
    // it.
    const std::string missing = (folder / "missing.ini").string();
    OutputCapture capture;
    const SettingsFile file(missing);
    // The lookup happens while output is still captured, so a second message written by an
    // accessor would make the comparison below fail.
    const long width = file.GetInteger("window", "width", 800);
    EXPECT_EQ(capture.finish(),
              "ERROR: Failed to load '" + missing + "'. Using default values instead.\n");
    // -1 marks a file that could not be loaded. It is distinct from 0 for a good file and from the
    // positive number of a bad line.
    EXPECT_EQ(file.ParseError(), -1);
    EXPECT_EQ(width, 800);
}

TEST_F(SettingsFolder, FolderInPlaceOfTheFileIsReportedAsMissing) {
    // The folder carries the name of a settings file, so the path exists but cannot be read as a
    // file.
    fs::create_directory(folder / "window.ini");
    OutputCapture capture;
    const SettingsFile file((folder / "window.ini").string());
    EXPECT_THAT(capture.finish(), testing::StartsWith("ERROR: Failed to load '"));
    EXPECT_EQ(file.ParseError(), -1);
}

TEST_F(SettingsFolder, MalformedLineWritesNothing) {
    OutputCapture capture;
    // The bad line is still recorded for ParseError, as the bad.ini case above shows, but the
    // constructor prints nothing about it.
    const SettingsFile file(writeIni("bad.ini", "[window]\nbad\n"));
    EXPECT_EQ(capture.finish(), "");
}

// A line longer than the parser's buffer is refused whole with one warning: its tail never becomes a key of its
// own, and the lines around it still count. A line of the longest length that fits is taken whole.
TEST_F(SettingsFolder, AnOverlongLineIsIgnoredWithOneWarningAndNeverSpillsIntoANewKey) {
    // "title = " has 8 characters and 192 follow, so the text from character 201 on reads "width =
    // 321". A reader that cut the line there and parsed the rest would set width to 321; the first
    // case expects the default 800.
    const std::string spilling = "title = " + std::string(192, 'x') + "width = 321";
    const std::string longTitle = "title = " + std::string(300, 't');
    const std::string longestLine = "title = " + std::string(190, 'k');  // 198 characters
    const struct {
        const char* what;
        std::string contents;
        int overlongLine;  // 0: none
        long width;
        std::string title;
    } cases[] = {
        {"a tail that looks like a key", "[window]\n" + spilling + "\nheight = 480\n", 2, 800, "Fennick"},
        {"a 300-character title", "[window]\n" + longTitle + "\nwidth = 640\n", 2, 640, "Fennick"},
        {"an overlong last line without a newline", "[window]\nwidth = 640\n" + longTitle, 3, 640, "Fennick"},
        {"the longest line that fits", "[window]\n" + longestLine + "\n", 0, 800, std::string(190, 'k')},
    };
    for (const auto& c : cases) {
        const std::string path = writeIni("long.ini", c.contents);
        OutputCapture capture;
        const SettingsFile file(path);
        const std::string output = capture.finish();
        // MatchesRegex has to match the whole output, so the empty pattern accepts only empty
        // output, and the other pattern accepts one warning with one newline after it. The path
        // and the message are handed to literalLogLine unescaped, unlike the patterns given to
        // logLinePattern further down.
        const std::string expected =
            c.overlongLine == 0 ? ""
                                : literalLogLine("WARNING", "Line " + std::to_string(c.overlongLine) + " of '" + path +
                                                                "' is longer than 198 characters and is ignored",
                                                 "Main") +
                                      "\n";
        EXPECT_THAT(output, testing::MatchesRegex(expected)) << c.what;
        // In the first case this would be 321 if the tail had become a key. In the second and
        // third it is 640, which shows that lines on either side of the overlong one are still
        // read.
        EXPECT_EQ(file.GetInteger("window", "width", 800), c.width) << c.what;
        EXPECT_EQ(file.Get("window", "title", "Fennick"), c.title) << c.what;
    }
    // The first case leaves height unchecked, so the same contents are loaded again to show that
    // the line after the overlong one counts.
    EXPECT_EQ(SettingsFile(writeIni("after.ini", "[window]\n" + spilling + "\nheight = 480\n"))
                  .GetInteger("window", "height", 800),
              480);
}

// Whatever the path names, the reader answers at once: /dev/null and a FIFO without a writer are empty files,
// a pipe gives its writer's text, a folder is missing and every other kind is refused with its reason.
TEST_F(SettingsFolder, SpecialFilesAreReadAsEmptyOrRefusedWithTheirReason) {
    // The text is what the pipe's writer sends. The other paths that are read as settings yield no
    // width, so 321 can only come from the pipe.
    const SpecialPaths special("[window]\nwidth = 321\n");
    for (const SpecialPath& path : special.all()) {
        OutputCapture capture;
        const SettingsFile file(path.path.string());
        const std::string output = capture.finish();
        const std::string given = path.path.string();
        if (path.readAsSettings) {
            EXPECT_EQ(output, "") << path.what;
            EXPECT_EQ(file.ParseError(), 0) << path.what;
            // A pipe that was read gives 321. The remaining readable paths act as empty files,
            // which are no error and leave the lookup at its default of 800.
            EXPECT_EQ(file.GetInteger("window", "width", 800), path.path == special.pipePath() ? 321 : 800)
                << path.what;
        } else if (path.what == "a directory") {
            // A directory gets the plain message of a missing file, without the colon and reason
            // that the other refused kinds carry.
            EXPECT_EQ(output, "ERROR: Failed to load '" + given + "'. Using default values instead.\n");
        } else {
            EXPECT_EQ(output, "ERROR: Failed to load '" + given + "': " + path.refusal +
                                  ". Using default values instead.\n")
                << path.what;
        }
    }
    // Kept apart from the loop because its writer never completes: the load has to give up after
    // the time named in the message instead of blocking the program.
    const StalledPipe stalled;
    OutputCapture capture;
    const SettingsFile file(stalled.path().string());
    EXPECT_EQ(capture.finish(), "ERROR: Failed to load '" + stalled.path().string() +
                                    "': its writer did not finish within 500 ms. Using default values instead.\n");
}

// The shipped files must hold exactly the built-in defaults, so that removing them changes nothing.
TEST(ReadSettings, ShippedFilesHoldTheBuiltInDefaults) {
    // The output has to be checked as well as the values. A load that failed would print an error
    // and leave the defaults in place, and the comparisons with the defaults would still pass.
    OutputCapture capture;
    const Settings settings = readSettings(RunOptions{});
    EXPECT_EQ(capture.finish(), "");
    // A default-constructed Settings holds the built-in values without any file being opened.
    const Settings defaults;
    EXPECT_EQ(settings.window.width, defaults.window.width);
    EXPECT_EQ(settings.window.height, defaults.window.height);
    EXPECT_EQ(settings.window.fullscreen, defaults.window.fullscreen);
    EXPECT_EQ(settings.window.title, defaults.window.title);
    EXPECT_FLOAT_EQ(settings.camera.fovDegrees, defaults.camera.fovDegrees);
    EXPECT_FLOAT_EQ(settings.camera.nearDistance, defaults.camera.nearDistance);
    EXPECT_FLOAT_EQ(settings.camera.farDistance, defaults.camera.farDistance);
    EXPECT_EQ(settings.renderer.depthtest, defaults.renderer.depthtest);
    EXPECT_EQ(settings.renderer.wireframe, defaults.renderer.wireframe);
    // The audio values are compared with literals, so here the shipped file is held to fixed
    // numbers and not to the defaults object.
    EXPECT_FLOAT_EQ(settings.audio.volume, 0.8f);
    EXPECT_TRUE(settings.audio.enabled);
}

TEST_F(SettingsFolder, OptionsRedirectAllThreeFiles) {
    // Each path takes effect through its own override flag. The values written differ from the
    // defaults, so a file that was not read would show up in the checks.
    RunOptions options;
    options.overrideWindowSettings = true;
    options.windowSettingsPath = writeIni("window.ini", "[window]\nwidth = 1000\nheight = 500\ntitle = Elsewhere\n");
    options.overrideCameraSettings = true;
    options.cameraSettingsPath = writeIni("camera.ini", "[camera]\nfov = 45\nnear = 0.5\nfar = 250\nyaw = 10\n");
    options.overrideRendererSettings = true;
    options.rendererSettingsPath =
        writeIni("renderer.ini", "[renderer]\nwireframe = yes\nbackface_culling = on\ndepthtest = off\n");
    const Settings settings = readSettings(options);
    EXPECT_EQ(settings.window.width, 1000);
    EXPECT_EQ(settings.window.height, 500);
    EXPECT_EQ(settings.window.title, "Elsewhere");
    EXPECT_FLOAT_EQ(settings.camera.fovDegrees, 45.0f);
    EXPECT_FLOAT_EQ(settings.camera.nearDistance, 0.5f);
    EXPECT_FLOAT_EQ(settings.camera.farDistance, 250.0f);
    EXPECT_FLOAT_EQ(settings.camera.yawDegrees, 10.0f);
    // The camera file has no pitch key, so the field keeps its default while yaw next to it takes
    // the value 10.
    EXPECT_FLOAT_EQ(settings.camera.pitchDegrees, 0.0f);
    EXPECT_TRUE(settings.renderer.wireframe);
    EXPECT_TRUE(settings.renderer.backfaceCulling);
    // normals is left out of the renderer file and has to stay off, although the two switches
    // beside it are turned on.
    EXPECT_FALSE(settings.renderer.normals);
    EXPECT_FALSE(settings.renderer.depthtest);
}

TEST_F(SettingsFolder, TheAudioFileSetsVolumeAndSwitch) {
    RunOptions options;
    options.overrideAudioSettings = true;
    // The capitals in [Audio] and Volume are deliberate, since the lookup has to find both in any
    // case.
    options.audioSettingsPath = writeIni("audio.ini", "[Audio]\nVolume = 0.25\nenabled = off\n");
    const Settings settings = readSettings(options);
    EXPECT_FLOAT_EQ(settings.audio.volume, 0.25f);
    EXPECT_FALSE(settings.audio.enabled);
    // The path stays with the values, so that a later message can name the file they came from.
    EXPECT_EQ(settings.audio.path, options.audioSettingsPath);
}

TEST_F(SettingsFolder, AVolumeOutsideZeroToOneKeepsTheDefaultWithOneWarning) {
    // One value lies above the range and one below. The third matters because NaN makes every
    // ordered comparison false: a test for "less than 0 or greater than 1" would let it through.
    for (const char* volume : {"1.5", "-0.1", "nan"}) {
        RunOptions options;
        options.overrideAudioSettings = true;
        options.audioSettingsPath = writeIni("audio.ini", std::string("[audio]\nvolume = ") + volume + "\n");
        OutputCapture capture;
        const Settings settings = readSettings(options);
        const std::string output = capture.finish();
        EXPECT_FLOAT_EQ(settings.audio.volume, 0.8f) << volume;
        // A rejected volume must not touch the switch, which is absent from the file and keeps its
        // default.
        EXPECT_TRUE(settings.audio.enabled) << volume;
        // The brackets are escaped because this message is a regular expression. The dot in 1.5 is
        // not escaped, but as a wildcard it still matches itself.
        EXPECT_THAT(output, testing::MatchesRegex(logLinePattern("WARNING",
                                                                 std::string("\\[audio\\] volume = ") + volume +
                                                                     " is outside the accepted range \\[0, 1\\]; "
                                                                     "the default 0.8 is used instead",
                                                                 "Main") +
                                                  "\n"))
            << volume;
    }
}

TEST_F(SettingsFolder, MissingOverrideGivesTheDefaultsAndOneMessage) {
    RunOptions options;
    // Only the renderer file is redirected. The other files are still looked up as usual and have
    // to load silently, or the exact comparison of the output fails.
    options.overrideRendererSettings = true;
    options.rendererSettingsPath = (folder / "gone.ini").string();
    OutputCapture capture;
    const Settings settings = readSettings(options);
    EXPECT_EQ(capture.finish(),
              "ERROR: Failed to load '" + options.rendererSettingsPath + "'. Using default values instead.\n");
    EXPECT_TRUE(settings.renderer.depthtest);
    EXPECT_FALSE(settings.renderer.wireframe);
}
// XDG_CONFIG_HOME pointed at a folder of the test's own for as long as it lives.
class PlayerConfigFolder : public testing::Test {
protected:
    // config is a member and therefore already constructed when this body runs, so the variable
    // can point at its folder.
    PlayerConfigFolder() {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // The value is copied into a string because a later setenv may invalidate the pointer from
        // getenv. A variable that was unset is kept apart from one that was set to empty text.
        previous_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    }
    // The body runs before the members are destroyed, so the variable stops naming the folder
    // before config itself goes.
    ~PlayerConfigFolder() override {
        if (previous_) {
            setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

    const TemporaryFolder config{"fennick-config-"};
    // Holds nothing when the variable was not set, in which case the destructor removes it again
    // instead of setting it to an empty string.
    std::optional<std::string> previous_;
};

// The shipped files are the project's own, found by the search from the test's folder; the player's copy of one
// of them is read in its place and said so, and is no second copy of the shipped file.
TEST_F(PlayerConfigFolder, APlayersCopyReplacesTheShippedFileAndTheLogSaysWhichWasRead) {
    // The player's copy is found by its place: a folder named fennick below XDG_CONFIG_HOME and
    // the same file name as the shipped one.
    const fs::path playerCopy = config.write("fennick/window.ini", "[window]\nwidth = 640\ntitle = Mine\n");
    OutputCapture capture;
    const Settings settings = readSettings(RunOptions{});
    // The whole output has to be this single line, so the files without a player's copy are read
    // without a message.
    EXPECT_THAT(capture.finish(),
                testing::MatchesRegex(literalLogLine("LOG", "Reading " + playerCopy.string() +
                                                                " in place of assets/settings/window.ini", "Main") +
                                      "\n"));
    EXPECT_EQ(settings.window.width, 640);
    EXPECT_EQ(settings.window.height, 800) << "the player's file holds only what it changes";
    EXPECT_EQ(settings.window.title, "Mine");
    EXPECT_EQ(settings.window.path, playerCopy.string()) << "a size error must name the file that was read";
    EXPECT_FLOAT_EQ(settings.camera.fovDegrees, 60.0f) << "the shipped camera file is still read";
}

TEST_F(PlayerConfigFolder, AFileGivenOnTheCommandLineWinsOverThePlayersCopy) {
    // The two files set different switches, so the result tells which one was read. If both were
    // merged, wireframe would be on together with normals.
    config.write("fennick/renderer_standard.ini", "[renderer]\nwireframe = yes\n");
    const fs::path given = config.write("given.ini", "[renderer]\nnormals = yes\n");
    RunOptions options;
    options.overrideRendererSettings = true;
    options.rendererSettingsPath = given.string();
    OutputCapture capture;
    const Settings settings = readSettings(options);
    // The player's copy was not used, so the line saying that it was read in place of the shipped
    // file must not appear.
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(settings.renderer.wireframe);
    EXPECT_TRUE(settings.renderer.normals);
}

TEST_F(PlayerConfigFolder, AFolderInPlaceOfThePlayersFileIsNotRead) {
    // Creates a directory at the place where the player's camera file would be. A check for mere
    // existence would choose it and then report a failed load, so the search has to ask for more
    // than that.
    fs::create_directories(config.path() / "fennick/camera_front.ini");
    OutputCapture capture;
    const Settings settings = readSettings(RunOptions{});
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FLOAT_EQ(settings.camera.fovDegrees, 60.0f);
}

// A camera value that cannot make a picture keeps its default with one warning naming key, value and range;
// every value that can make one passes unchanged and silently.
TEST(KeepCameraValuesThatMakeAPicture, ValuesOutsideTheirRangeKeepTheirDefaultWithOneWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float fov, nearDistance, farDistance;
        float expectedFov, expectedNear, expectedFar;
        // Only a fragment is given, since the check below puts .* on both sides of it. Brackets
        // and parentheses in it have to be escaped.
        const char* warning;  // a regular expression for the one line, or empty for none
    } cases[] = {
        {60, 0.1f, 100, 60, 0.1f, 100, ""},
        {179.5f, 0.001f, 1e6f, 179.5f, 0.001f, 1e6f, ""},
        {0, 0.1f, 100, 60, 0.1f, 100, "\\[camera\\] fov = 0 is outside the accepted range \\(0, 180\\); the default 60"},
        {180, 0.1f, 100, 60, 0.1f, 100, "fov = 180 is outside the accepted range \\(0, 180\\)"},
        {-30, 0.1f, 100, 60, 0.1f, 100, "fov = -30 is outside"},
        {nan, 0.1f, 100, 60, 0.1f, 100, "fov = nan is outside"},
        {60, 0, 100, 60, 0.1f, 100, "near = 0 is outside the accepted range \\(0, far\\); the default 0.1"},
        {60, -2, 100, 60, 0.1f, 100, "near = -2 is outside"},
        {60, nan, 100, 60, 0.1f, 100, "near = nan is outside"},
        {60, 100, 100, 60, 0.1f, 100, "near = 100 is outside the accepted range \\(0, 100\\)"},
        {60, 0.1f, infinity, 60, 0.1f, 100, "far = inf is outside"},
        {60, 0.1f, 0.05f, 60, 0.1f, 100, "far = 0.05 is outside the accepted range \\(0.1, infinity\\); the default 100"},
    };
    for (const auto& c : cases) {
        // Starts from the defaults for every case, so a value corrected in one case cannot carry
        // over to the next.
        CameraSettings camera;
        camera.fovDegrees = c.fov;
        camera.nearDistance = c.nearDistance;
        camera.farDistance = c.farDistance;
        OutputCapture capture;
        keepCameraValuesThatMakeAPicture(camera);
        const std::string output = capture.finish();
        const std::string what = std::to_string(c.fov) + " " + std::to_string(c.nearDistance) + " " +
                                 std::to_string(c.farDistance);
        // Compared exactly and not approximately, because an accepted value has to pass through
        // unchanged and a refused one has to become the very default.
        EXPECT_EQ(camera.fovDegrees, c.expectedFov) << what;
        EXPECT_EQ(camera.nearDistance, c.expectedNear) << what;
        EXPECT_EQ(camera.farDistance, c.expectedFar) << what;
        if (std::string(c.warning).empty()) {
            EXPECT_EQ(output, "") << what;
        } else {
            EXPECT_THAT(output, testing::MatchesRegex(logLinePattern("WARNING", std::string(".*") + c.warning + ".*",
                                                                     "Main") +
                                                      "\n"))
                << what;
        }
    }
}
}  // namespace
