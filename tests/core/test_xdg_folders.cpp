/*
 * Checks which folders are chosen for an environment, which pictures folder a user-dirs.dirs text
 * names, and how missing folders are created on disk. The environment is handed over as a function
 * backed by a map, so no test has to change the variables of its own process. Two tables of cases
 * cover the choice and the text without creating any files. The remaining tests work in a
 * temporary folder, because they need a real user-dirs.dirs or real permission bits.
 */
#include "core/xdg_folders.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace {
namespace fs = std::filesystem;

// The map is moved into the returned function, which therefore owns its variables and stays usable
// after this call. A name missing from the map gives nullopt, while a variable set to nothing
// gives an empty string, so a case can tell unset from empty.
EnvironmentReader environmentOf(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

struct BaseFolderCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and no duplicates.
    const char* name;
    std::map<std::string, std::string> environment;
    XdgFolders expected;
};

class XdgBaseFolders : public testing::TestWithParam<BaseFolderCase> {};

TEST_P(XdgBaseFolders, FollowTheVariablesAndFallBackToHome) {
    const XdgFolders folders = xdgFoldersFrom(environmentOf(GetParam().environment));
    EXPECT_EQ(folders.configHome, GetParam().expected.configHome);
    EXPECT_EQ(folders.dataHome, GetParam().expected.dataHome);
    EXPECT_EQ(folders.stateHome, GetParam().expected.stateHome);
    EXPECT_EQ(folders.picturesDir, GetParam().expected.picturesDir);
}

// The home folders here do not exist, so no user-dirs.dirs is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdgBaseFolders,
    testing::Values(
        BaseFolderCase{"OnlyHome",
                       {{"HOME", "/nohome/ann"}},
                       {"/nohome/ann/.config", "/nohome/ann/.local/share", "/nohome/ann/.local/state", ""}},
        BaseFolderCase{"EveryVariableSet",
                       {{"HOME", "/nohome/ann"},
                        {"XDG_CONFIG_HOME", "/c"},
                        {"XDG_DATA_HOME", "/d"},
                        {"XDG_STATE_HOME", "/s"},
                        {"XDG_PICTURES_DIR", "/p"}},
                       {"/c", "/d", "/s", "/p"}},
        BaseFolderCase{"EmptyAndRelativeValuesAreIgnored",
                       {{"HOME", "/nohome/ann"},
                        {"XDG_CONFIG_HOME", ""},
                        {"XDG_DATA_HOME", "relative/data"},
                        {"XDG_STATE_HOME", "./state"},
                        {"XDG_PICTURES_DIR", "Pictures"}},
                       {"/nohome/ann/.config", "/nohome/ann/.local/share", "/nohome/ann/.local/state", ""}},
        BaseFolderCase{"NoHomeAndNoVariablesGiveNoFolders", {}, {"", "", "", ""}},
        BaseFolderCase{"RelativeHomeCountsAsNone", {{"HOME", "ann"}, {"XDG_STATE_HOME", "/s"}}, {"", "", "/s", ""}}),
    [](const testing::TestParamInfo<BaseFolderCase>& testCase) { return testCase.param.name; });

struct UserDirsCase {
    const char* name;
    const char* text;
    // An empty string stands for no pictures folder.
    const char* expected;
};

class UserDirsPictures : public testing::TestWithParam<UserDirsCase> {};

// The home folder is passed in as /home/ann, so "$HOME/Bilder" has to come back as
// /home/ann/Bilder, whatever home the test runs in.
TEST_P(UserDirsPictures, NameTheFolderTheFileGives) {
    EXPECT_EQ(picturesDirFromUserDirs(GetParam().text, "/home/ann"), fs::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirsPictures,
    testing::Values(
        UserDirsCase{"BelowHome", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                     "/home/ann/Bilder"},
        UserDirsCase{"Absolute", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pictures\"\n",
                     "/srv/pictures"},
        UserDirsCase{"HomeItselfMeansSwitchedOff", "XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
        UserDirsCase{"RelativeIsIgnored", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        UserDirsCase{"UnterminatedQuoteIsIgnored", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
        UserDirsCase{"OtherFoldersOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        UserDirsCase{"LastLineWins", "XDG_PICTURES_DIR=\"$HOME/A\"\n  XDG_PICTURES_DIR=\"$HOME/B\"\n",
                     "/home/ann/B"}),
    [](const testing::TestParamInfo<UserDirsCase>& testCase) { return testCase.param.name; });

TEST(XdgPicturesDir, IsReadFromTheUserDirsFileOfTheConfigFolder) {
    const TemporaryFolder home("fennick-xdg-");
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    const XdgFolders folders = xdgFoldersFrom(environmentOf({{"HOME", home.path().string()}}));
    EXPECT_EQ(folders.picturesDir, home / "Fotos");
}

// Both sources name a folder here, since only a conflict shows which one has precedence.
TEST(XdgPicturesDir, TheVariableWinsOverTheUserDirsFile) {
    const TemporaryFolder home("fennick-xdg-");
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    const XdgFolders folders =
        xdgFoldersFrom(environmentOf({{"HOME", home.path().string()}, {"XDG_PICTURES_DIR", "/elsewhere"}}));
    EXPECT_EQ(folders.picturesDir, fs::path("/elsewhere"));
}

TEST(CreatePlayerFolder, MakesEveryMissingLevelPrivate) {
    const TemporaryFolder top("fennick-xdg-");
    const fs::path folder = top / "state/fennick/deeper";
    ASSERT_EQ(createPlayerFolder(folder), "");
    for (const fs::path& level : {top / "state", top / "state/fennick", folder}) {
        struct stat status {};
        ASSERT_EQ(::stat(level.c_str(), &status), 0) << level;
        // The mask drops the file type bits; 0700 leaves nothing to group and others.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << level;
    }
    EXPECT_EQ(createPlayerFolder(folder), "") << "an existing folder is fine";
}

TEST(CreatePlayerFolder, SaysWhyWhenItCannot) {
    const TemporaryFolder top("fennick-xdg-");
    top.write("file", "not a folder");
    EXPECT_NE(createPlayerFolder(top / "file"), "");
    EXPECT_NE(createPlayerFolder(top / "file/below"), "");
    // Root may write regardless of the permission bits, so the refusal can only be provoked as
    // another user.
    if (::geteuid() != 0) {
        // Without the write bit no entry can be added to the folder. The check after it is an
        // EXPECT, so that the mode is put back even when it fails and the folder can be cleaned
        // up.
        ASSERT_EQ(::chmod(top.path().c_str(), 0500), 0);
        EXPECT_EQ(createPlayerFolder(top / "locked"), "Permission denied");
        ::chmod(top.path().c_str(), 0700);
    }
}
}  // namespace
