// The best file on a real file system, in a state folder of the test's own.
#include "app/best_file.h"

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;
using testing::ContainsRegex;

// Only the state folder is set and the other members keep their defaults, so a best file made from
// this lies under the temporary folder the test passes in.
XdgFolders stateIn(const fs::path& stateHome) {
    XdgFolders folders;
    folders.stateHome = stateHome;
    return folders;
}

// Returns bare file names, sorted because a directory iterator gives no fixed order and the caller
// compares the list element by element. A missing folder throws, which fails the test.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The three records cover both values, a time alone and a gain alone. The gain of 0 must come back
// as 0 and not as nullopt: no yards gained is a best, an absent value is none. Times are held in
// hundredths of a second, so 1021 is written as 10.21.
TEST(BestFile, TextRoundTripsEveryBest) {
    for (const BestRecord& best : {BestRecord{1021, 56}, BestRecord{905, std::nullopt}, BestRecord{std::nullopt, 0}}) {
        EXPECT_EQ(parseBestFileText(bestFileText(best)), best) << bestFileText(best);
    }
    EXPECT_THAT(bestFileText(BestRecord{1021, 56}), testing::HasSubstr("touchdown_seconds = 10.21\n"));
}

TEST(BestFile, TextThatHoldsNoSoundBestIsRejected) {
    // Beyond empty and foreign text, these show the limits: a value must be a number to its last
    // character, a time may not be negative, and a gain is whole yards, with 101 already too far.
    // One line that is not a setting voids the text, even after a sound time.
    const char* texts[] = {
        "",
        "[best]\n",
        "[other]\ntouchdown_seconds = 10\n",
        "[best]\ntouchdown_seconds = fast\n",
        "[best]\ntouchdown_seconds = -3\n",
        "[best]\ntouchdown_seconds = 10.2s\n",
        "[best]\nlongest_gain_yards = 101\n",
        "[best]\nlongest_gain_yards = 12.5\n",
        "[best]\ntouchdown_seconds = 10\nthis line is not a setting\n",
        "\x89PNG\r\n\x1a\n",
    };
    for (const char* text : texts) {
        EXPECT_EQ(parseBestFileText(text), std::nullopt) << text;
    }
    // An unknown key is passed over, unlike a malformed line, so text with added settings still
    // gives its best. The 12 seconds become 1200 hundredths and the gain that is not there stays
    // nullopt.
    EXPECT_EQ(parseBestFileText("[best]\ntouchdown_seconds = 12\nsomething_newer = 3\n"),
              (BestRecord{1200, std::nullopt}));
}

TEST(BestFile, NoSaveNeitherReadsNorWrites) {
    const TemporaryFolder state("fennick-best-");
    BestFile file = bestFileIn(stateIn(state.path()), false);
    EXPECT_TRUE(file.path.empty());
    EXPECT_EQ(readBestFile(file), BestRecord{});
    // With saving off the write still returns true: the result says that nothing failed, not that
    // something was stored.
    EXPECT_TRUE(writeBestFile(file, BestRecord{1000, 100}));
    EXPECT_TRUE(fs::is_empty(state.path()));
}

// The first best makes the game's folder; a later one replaces the file whole and leaves nothing beside it.
TEST(BestFile, WritingMakesTheFolderAndReplacesTheFileWhole) {
    const TemporaryFolder state("fennick-best-");
    BestFile file = bestFileIn(stateIn(state.path()), true);
    EXPECT_EQ(file.path, state.path() / "fennick" / "best.ini");
    // The capture spans the read of the missing file and both writes, so the empty output speaks
    // for all three.
    OutputCapture capture;
    EXPECT_EQ(readBestFile(file), BestRecord{});
    ASSERT_TRUE(writeBestFile(file, BestRecord{1500, 100}));
    ASSERT_TRUE(writeBestFile(file, BestRecord{1021, 100}));
    EXPECT_EQ(capture.finish(), "") << "a missing file is no best, and no warning";
    // The mask keeps the permission bits alone; any access for group or others would make the
    // comparison fail.
    EXPECT_EQ(fs::status(state.path() / "fennick").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_THAT(filesIn(state.path() / "fennick"), testing::ElementsAre("best.ini"));
    // A second BestFile has nothing from the first writes in memory, so the record it reads can
    // only come from the disk.
    BestFile again = bestFileIn(stateIn(state.path()), true);
    EXPECT_EQ(readBestFile(again), (BestRecord{1021, 100}));
}

// A damaged file is named once, counts as no best, and is kept aside when the next best is written.
TEST(BestFile, ADamagedFileWarnsOnceAndIsKeptAsideByTheNextBest) {
    const TemporaryFolder state("fennick-best-");
    const fs::path path = state.write("fennick/best.ini", "[best]\ntouchdown_seconds = soon\n");
    BestFile file = bestFileIn(stateIn(state.path()), true);
    OutputCapture capture;
    // The read comes before the write because it is what marks the file as damaged, and it does so
    // without touching the file.
    EXPECT_EQ(readBestFile(file), BestRecord{});
    const std::string output = capture.finish();
    EXPECT_THAT(output, ContainsRegex("^WARNING: The best file " + path.string() + " is not a best file"));
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    EXPECT_TRUE(file.damaged);
    EXPECT_EQ(readFile(path), "[best]\ntouchdown_seconds = soon\n") << "left as it is until a best is set";

    ASSERT_TRUE(writeBestFile(file, BestRecord{std::nullopt, 3}));
    EXPECT_EQ(readFile(state / "fennick/best.ini.bad"), "[best]\ntouchdown_seconds = soon\n");
    EXPECT_EQ(parseBestFileText(readFile(path)), (BestRecord{std::nullopt, 3}));
    // This write replaces a sound file holding 3 yards. Were the file set aside again, that record
    // would overwrite the damaged text in best.ini.bad.
    ASSERT_TRUE(writeBestFile(file, BestRecord{std::nullopt, 4}));
    EXPECT_EQ(readFile(state / "fennick/best.ini.bad"), "[best]\ntouchdown_seconds = soon\n")
        << "only the damaged file goes aside, not a sound one";
}

// A state folder that cannot be made (a file stands in its place) gives a warning and keeps nothing.
TEST(BestFile, AStateFolderThatCannotBeWrittenGivesAWarning) {
    const TemporaryFolder state("fennick-best-");
    state.write("fennick", "not a folder");
    BestFile file = bestFileIn(stateIn(state.path()), true);
    OutputCapture capture;
    EXPECT_FALSE(writeBestFile(file, BestRecord{1000, 100}));
    // The pattern leaves the reason in the brackets open, since its wording comes from the system,
    // but requires that there is one.
    EXPECT_THAT(capture.finish(), ContainsRegex("^WARNING: The best file " + file.path.string() +
                                                " cannot be written \\(.+\\); the best is not kept"));
    EXPECT_EQ(readFile(state / "fennick"), "not a folder");
}

// A file that is there but cannot be read (here a folder of that name) is no best, with its warning.
TEST(BestFile, AnUnreadableFileGivesAWarningAndNoBest) {
    const TemporaryFolder state("fennick-best-");
    fs::create_directories(state / "fennick/best.ini");
    BestFile file = bestFileIn(stateIn(state.path()), true);
    OutputCapture capture;
    EXPECT_EQ(readBestFile(file), BestRecord{});
    EXPECT_THAT(capture.finish(), ContainsRegex("^WARNING: The best file .*best.ini "));
    // The flag covers a file that cannot be read as well as one whose text is unsound.
    EXPECT_TRUE(file.damaged);
}
}  // namespace
