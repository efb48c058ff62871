/*
 * Checks where asset files are looked for and which copy is used, on temporary folder trees.
 * Inside a project tree the search climbs from the executable's folder up to the folder with
 * CMakeLists.txt; two different copies on that way are fatal. A data folder, when given, replaces
 * this search, and an installed folder serves only executables outside a tree. Fatal errors are
 * observed through captureCall, which yields both the error message and the log output. The
 * remaining tests cover how the roots are chosen from option and environment, and paths relative
 * to the working directory.
 */
#include "core/asset_path.h"

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/process_asset_roots.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {
namespace fs = std::filesystem;
using testing::MatchesRegex;

// A project tree of its own: <top>/project/CMakeLists.txt with the executable folder <top>/project/build/bin.
class AssetTree : public testing::Test {
protected:
    // The search looks only for the file's presence, so the same text also stands in for textures.
    static void writeSettingsFile(const fs::path& path) { writeFile(path, "[window]\nwidth = 640\n"); }

    // Has to be declared before the paths below, which are initialised from it in order of
    // declaration.
    const ProjectTree tree{"fennick-assets-"};
    const fs::path top = tree.outside();
    const fs::path root = tree.root();
    const fs::path binFolder = tree.binFolder();
};

// One line of the asset search's output, taken literally.
std::string pathUtilsLine(std::string_view tag, const std::string& message) {
    return literalLogLine(tag, message, "PathUtils") + "\n";
}

TEST_F(AssetTree, FileInTheProjectRootIsFoundFromTheBuildFolder) {
    writeSettingsFile(root / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), (root / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, FileFoundNowhereGivesAnEmptyPath) {
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, CopyAboveTheProjectRootIsNeverSeen) {
    // This copy lies one folder above the CMakeLists.txt marker, where the search has already
    // stopped.
    writeSettingsFile(top / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, FolderWithTheAssetsNameDoesNotCount) {
    // Makes a directory named window.ini, so the path exists but is not a file.
    fs::create_directories(root / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, WithoutAMarkerTheSearchClimbsToTheFilesystemRoot) {
    // With no marker to stop at, the search passes build/bin, build and project and reaches the
    // copy in top.
    fs::remove(root / "CMakeLists.txt");
    writeSettingsFile(top / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), (top / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, AbsolutePathFoundFromEveryFolderCountsOnce) {
    // Joining an absolute path to a folder gives the absolute path again, so each searched folder
    // yields this same file. It must not be taken for several copies.
    const fs::path file = root / "assets/settings/window.ini";
    writeSettingsFile(file);
    EXPECT_EQ(findAssetPath(binFolder, file.string()), file.string());
}

TEST_F(AssetTree, LinkToTheSameFileCountsOnceAndTheNearestPathIsReturned) {
    writeSettingsFile(root / "assets/settings/window.ini");
    // The file can now be reached by two paths. They lead to one file, so this is no ambiguity,
    // and the path nearest to the executable is returned, not the link's target.
    fs::create_directory_symlink(root / "assets", binFolder / "assets");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"),
              (binFolder / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, TwoDifferentCopiesAreListedNearestFirstAndAreFatal) {
    const fs::path buildCopy = binFolder / "assets/settings/window.ini";
    const fs::path rootCopy = root / "assets/settings/window.ini";
    writeSettingsFile(buildCopy);
    writeSettingsFile(rootCopy);
    const CapturedCall call = captureCall([&] { findAssetPath(binFolder, "assets/settings/window.ini"); });
    EXPECT_EQ(call.error, "Remove all duplicates to fix this!") << "two copies were accepted";
    // MatchesRegex has to match the whole output, so an extra, missing or reordered line fails the
    // test. The copy in build/bin is listed before the one in the root because the search starts
    // there.
    EXPECT_THAT(call.output,
                MatchesRegex(pathUtilsLine("WARNING", "Ambiguous asset file path: 'assets/settings/window.ini'") +
                             pathUtilsLine("WARNING", "Found this path at multiple locations. Don't know which one "
                                                      "shall be used. Candidates are:") +
                             pathUtilsLine("LOG", "  - " + buildCopy.string()) +
                             pathUtilsLine("LOG", "  - " + rootCopy.string()) +
                             pathUtilsLine("ERROR", "Remove all duplicates to fix this!")));
}

TEST_F(AssetTree, TextureFilesKeepTheirOrder) {
    writeSettingsFile(root / "assets/textures/b.dds");
    writeSettingsFile(root / "assets/textures/a.dds");
    // The names are given as b, a; a sorted result would put a.dds first and fail.
    EXPECT_THAT(findTextureFiles(binFolder, {"assets/textures/b.dds", "assets/textures/a.dds"}),
                testing::ElementsAre((root / "assets/textures/b.dds").string(), (root / "assets/textures/a.dds").string()));
}

TEST_F(AssetTree, MissingTextureFileIsFatal) {
    // The first texture exists, so the error has to name the second one and not just the start of
    // the list.
    writeSettingsFile(root / "assets/textures/a.dds");
    const CapturedCall call =
        captureCall([&] { findTextureFiles(binFolder, {"assets/textures/a.dds", "assets/textures/missing.dds"}); });
    EXPECT_EQ(call.error, "Could not find texture file: assets/textures/missing.dds")
        << "a missing texture was accepted";
    EXPECT_THAT(call.output,
                MatchesRegex(pathUtilsLine("ERROR", "Could not find texture file: assets/textures/missing.dds")));
}

// Where each root may hold a copy of the file: a data folder (--data-dir or FENNICK_DATA_DIR), a project tree
// the executable sits in, an installed data folder; and an executable outside any tree (/usr/games).
class DataRoots : public testing::Test {
protected:
    static constexpr const char* kFile = "assets/settings/window.ini";

    // The search from the tree's bin folder, or from an installed layout's usr/games folder.
    std::string search(bool withDataFolder, bool fromTree) const {
        AssetRoots roots;
        // An empty path stands for no data folder given, which is different from a given folder
        // that lacks the file.
        roots.dataFolder = withDataFolder ? dataFolder : fs::path();
        roots.installedFolder = installedFolder;
        return findAssetPath(roots, fromTree ? tree.binFolder() : installedLayoutGames, kFile);
    }

    const ProjectTree tree{"fennick-roots-"};
    const fs::path dataFolder = tree.outside() / "data";
    const fs::path installedFolder = tree.outside() / "usr/share/games/fennick";
    const fs::path installedLayoutGames = tree.outside() / "usr/games";
};

// Each row states which roots hold a copy and which one must be used. The root is picked before
// the file is looked for, so a miss there is final: in the second row the data folder is given but
// empty, and the result is "" although the tree and the installed folder both have the file.
TEST_F(DataRoots, TheFirstRootThatAppliesDecides) {
    const struct {
        const char* what;
        bool dataFolderGiven;
        bool inDataFolder;
        bool fromTree;
        bool inTree;
        bool inInstalled;
        const char* expectedRoot;  // "data", "tree", "installed" or "" for not found
    } cases[] = {
        {"a data folder wins over the tree and the installed folder", true, true, true, true, true, "data"},
        {"a data folder is the only place searched", true, false, true, true, true, ""},
        {"inside a tree the tree's copy is used", false, false, true, true, true, "tree"},
        {"inside a tree an installed copy is never mixed in", false, false, true, false, true, ""},
        {"outside a tree the installed folder is used", false, false, false, false, true, "installed"},
        {"outside a tree with nothing installed nothing is found", false, false, false, false, false, ""},
        {"outside a tree a data folder still wins", true, true, false, false, true, "data"},
    };
    for (const auto& c : cases) {
        // Clears the copies of the previous row, since a leftover file would change the result of
        // the next one. The data folder is then made again, empty, so that it exists even in rows
        // where it holds no copy.
        fs::remove_all(dataFolder);
        fs::remove_all(installedFolder);
        fs::remove(tree.root() / kFile);
        fs::create_directories(dataFolder);
        fs::create_directories(installedLayoutGames);
        if (c.inDataFolder) {
            writeFile(dataFolder / kFile, "[window]\n");
        }
        if (c.inTree) {
            writeFile(tree.root() / kFile, "[window]\n");
        }
        if (c.inInstalled) {
            writeFile(installedFolder / kFile, "[window]\n");
        }
        // Turns the row's root name into the full path expected; an empty name gives an empty
        // string, the result for a file not found.
        const std::string expected = std::string(c.expectedRoot) == "data"        ? (dataFolder / kFile).string()
                                     : std::string(c.expectedRoot) == "tree"      ? (tree.root() / kFile).string()
                                     : std::string(c.expectedRoot) == "installed" ? (installedFolder / kFile).string()
                                                                                  : std::string();
        EXPECT_EQ(search(c.dataFolderGiven, c.fromTree), expected) << c.what;
    }
}

// The installed copy neither settles the ambiguity nor takes part in it, because the executable
// lies inside a tree.
TEST_F(DataRoots, TwoCopiesInATreeAreFatalEvenWithAnInstalledCopy) {
    writeFile(tree.root() / kFile, "[window]\n");
    writeFile(tree.binFolder() / kFile, "[window]\n");
    writeFile(installedFolder / kFile, "[window]\n");
    const CapturedCall call = captureCall([&] { search(false, true); });
    EXPECT_EQ(call.error, "Remove all duplicates to fix this!");
}

TEST_F(DataRoots, AnInstalledLayoutIsNeverAmbiguous) {
    writeFile(installedFolder / kFile, "[window]\n");
    const fs::path absolute = installedFolder / kFile;
    AssetRoots roots;
    roots.installedFolder = installedFolder;
    const CapturedCall call = captureCall([&] {
        EXPECT_EQ(findAssetPath(roots, installedLayoutGames, kFile), absolute.string());
        // The absolute path of the same installed file must give the same answer. The empty output
        // checked below shows that neither call logged an ambiguity warning.
        EXPECT_EQ(findAssetPath(roots, installedLayoutGames, absolute.string()), absolute.string());
    });
    EXPECT_EQ(call.error, "");
    EXPECT_EQ(call.output, "");
}

TEST_F(DataRoots, TheOptionWinsOverTheEnvironmentAndAnEmptyVariableIsUnset) {
    const fs::path other = tree.outside() / "other";
    // Both folders have to exist, because assetRootsFor treats a given folder that is missing as
    // fatal.
    fs::create_directories(dataFolder);
    fs::create_directories(other);
    EXPECT_EQ(assetRootsFor(dataFolder.string(), other.string()).dataFolder, dataFolder);
    EXPECT_EQ(assetRootsFor(std::nullopt, other.string()).dataFolder, other);
    // An empty variable counts as unset and not as a folder with an empty name, which would be
    // fatal.
    EXPECT_EQ(assetRootsFor(std::nullopt, std::string()).dataFolder, fs::path());
    const AssetRoots plain = assetRootsFor(std::nullopt, std::nullopt);
    EXPECT_EQ(plain.dataFolder, fs::path());
    EXPECT_EQ(plain.installedFolder, installedDataFolder());
}

TEST_F(DataRoots, AGivenDataFolderThatIsNoFolderIsFatalAndSaysWhoGaveIt) {
    // This path exists but is a regular file, so it shows that existence alone is not enough. The
    // other case uses a path that does not exist.
    writeFile(tree.outside() / "a-file", "");
    const struct {
        std::optional<std::string> option;
        std::optional<std::string> variable;
        std::string expectedError;
    } cases[] = {
        {(tree.outside() / "missing").string(), std::nullopt,
         "The data folder '" + (tree.outside() / "missing").string() + "' given by --data-dir is not a folder"},
        {std::nullopt, (tree.outside() / "a-file").string(),
         "The data folder '" + (tree.outside() / "a-file").string() + "' given by FENNICK_DATA_DIR is not a folder"},
    };
    for (const auto& c : cases) {
        const CapturedCall call = captureCall([&] { assetRootsFor(c.option, c.variable); });
        EXPECT_EQ(call.error, c.expectedError);
        EXPECT_THAT(call.output, MatchesRegex(pathUtilsLine("ERROR", c.expectedError)));
    }
}

// The working directory for the test's life.
class WorkingDirectory {
public:
    // The old folder is stored in the initialiser list, before the body changes it.
    explicit WorkingDirectory(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    // Also runs when a failed ASSERT leaves the test early, so later tests in the process do not
    // start in a temporary folder.
    ~WorkingDirectory() { fs::current_path(previous_); }
    // A copy would switch the folder back a second time, at the end of its own life.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path previous_;
};

TEST_F(DataRoots, AWorkingDirectoryFileIsPreferredThenTheDataRootThenThePathAsGiven) {
    // From build/bin the two steps up lead to the project root, so this names
    // project/assets/models/m.obj.
    const std::string relative = "../../assets/models/m.obj";
    writeFile(dataFolder / "assets/models/m.obj", "v 0 0 0\n");
    AssetRoots roots;
    roots.dataFolder = dataFolder;
    // findWorkingDirectoryOrAssetFile takes no roots argument, so they are set for the process
    // through this object, which has to outlive the calls below.
    const ProcessAssetRoots processRoots(roots);
    {
        const WorkingDirectory inTheTree(tree.binFolder());
        EXPECT_EQ(findWorkingDirectoryOrAssetFile(relative, "assets/models/m.obj"), (dataFolder / "assets/models/m.obj").string())
            << "no copy two levels up, so the data root's";
        writeFile(tree.root() / "assets/models/m.obj", "v 1 1 1\n");
        // The relative path comes back unchanged, not made absolute.
        EXPECT_EQ(findWorkingDirectoryOrAssetFile(relative, "assets/models/m.obj"), relative)
            << "the working directory's copy comes first";
    }
    // The block above has ended and restored the earlier working directory, so the two changes do
    // not overlap.
    const WorkingDirectory elsewhere(tree.outside());
    EXPECT_EQ(findWorkingDirectoryOrAssetFile(relative, "assets/models/missing.obj"), relative)
        << "found nowhere, the path as given, for the opener's message";
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningTest) {
    // equivalent compares the folders themselves and not their spelling, so a path through a
    // symbolic link also passes.
    EXPECT_TRUE(fs::equivalent(executableFolder(), FENNICK_BIN_DIR));
}
}  // namespace
