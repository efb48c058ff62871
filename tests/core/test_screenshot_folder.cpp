/*
 * Checks where a player's screenshots go and how they are named. A writable working directory, or
 * a name that already contains a folder, leaves the name alone; otherwise the picture goes to the
 * pictures folder, or to the data folder if that fails. If neither can be used the name is kept
 * and nothing is logged. All folders lie below a temporary home, so the tests do not touch the
 * real ones.
 */
#include "core/screenshot_folder.h"

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;
using testing::MatchesRegex;

class PlayerFolders : public testing::Test {
protected:
    // Only names the folders and creates none, so a test can tell whether the code under test made
    // them.
    XdgFolders folders() const {
        XdgFolders result;
        result.dataHome = home / ".local/share";
        result.picturesDir = home / "Pictures";
        return result;
    }

    const TemporaryFolder home{"fennick-screenshots-"};
};

TEST_F(PlayerFolders, ThePicturesFolderComesFirstAndIsMadeForThePlayerOnly) {
    const fs::path folder = makePlayerScreenshotFolder(folders());
    EXPECT_EQ(folder, home / "Pictures/Fennick");
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode; 0700 leaves access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(PlayerFolders, WithoutAPicturesFolderTheDataFolderIsUsed) {
    const struct {
        const char* what;
        bool picturesKnown;
        bool fileInTheWay;  // a file where the pictures folder should be
    } cases[] = {
        {"no pictures folder named", false, false},
        {"a pictures folder that cannot be made", true, true},
    };
    for (const auto& c : cases) {
        XdgFolders given = folders();
        if (!c.picturesKnown) {
            given.picturesDir.clear();
        }
        if (c.fileInTheWay) {
            // A regular file at the path of Pictures makes it impossible to create
            // Pictures/Fennick below it.
            writeFile(given.picturesDir, "not a folder");
        }
        EXPECT_EQ(makePlayerScreenshotFolder(given), home / ".local/share/fennick/screenshots") << c.what;
        // Removes the blocking file; in the first case the path is empty and there is nothing to
        // remove.
        fs::remove(given.picturesDir);
    }
}

TEST_F(PlayerFolders, NoFolderAtAllGivesNone) {
    EXPECT_EQ(makePlayerScreenshotFolder(XdgFolders{}), fs::path());
}

TEST_F(PlayerFolders, AWritableWorkingDirectoryOrANameWithAFolderKeepsTheName) {
    OutputCapture capture;
    // The last argument tells whether the working directory is writable. The two calls after this
    // one pass false and still keep their names, because those contain a folder.
    EXPECT_EQ(chooseScreenshotBaseName("shot", folders(), true), "shot");
    EXPECT_EQ(chooseScreenshotBaseName("/tmp/shot", folders(), false), "/tmp/shot");
    EXPECT_EQ(chooseScreenshotBaseName("sub/shot", folders(), false), "sub/shot");
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(fs::exists(home / "Pictures")) << "a folder was made that nothing writes into";
}

TEST_F(PlayerFolders, AReadOnlyWorkingDirectorySendsThePictureToThePlayersFolderAndSaysSo) {
    OutputCapture capture;
    const std::string baseName = chooseScreenshotBaseName("screenshot", folders(), false);
    const std::string output = capture.finish();
    EXPECT_EQ(baseName, (home / "Pictures/Fennick/screenshot").string());
    EXPECT_TRUE(fs::is_directory(home / "Pictures/Fennick"));
    // The base name has no extension, so the message adds .ppm to show the file that will be
    // written.
    EXPECT_THAT(output, MatchesRegex(literalLogLine("LOG", "The working directory is not writable; the screenshot "
                                                           "goes to " + baseName + ".ppm", "Main") + "\n"));
}

TEST_F(PlayerFolders, WithNowhereToGoTheNameIsKeptForTheWriteToReport) {
    OutputCapture capture;
    // Empty folders leave no place to choose, so the bare name comes back without a message.
    EXPECT_EQ(chooseScreenshotBaseName("screenshot", XdgFolders{}, false), "screenshot");
    EXPECT_EQ(capture.finish(), "");
}
// A picture is named for the moment it was taken; one taken within the same second gets the next number.
TEST_F(PlayerFolders, ANewPictureIsNamedForItsTimeAndNeverReplacesAnother) {
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so month 11 appears as 12 in the name.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 19;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    const fs::path first = newPlayerScreenshotPath(home.path(), time);
    EXPECT_EQ(first, home / "fennick-20261219-030405.png");
    // The file has to exist for its name to count as taken; the next call for the same second then
    // gets -2, and the one after that -3.
    home.write(first.filename(), "taken");
    const fs::path second = newPlayerScreenshotPath(home.path(), time);
    EXPECT_EQ(second, home / "fennick-20261219-030405-2.png");
    home.write(second.filename(), "taken");
    EXPECT_EQ(newPlayerScreenshotPath(home.path(), time), home / "fennick-20261219-030405-3.png");
}
}  // namespace
