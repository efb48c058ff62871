#include "core/asset_path.h"

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {
namespace fs = std::filesystem;
using testing::MatchesRegex;

// A project tree of its own: <top>/project/CMakeLists.txt with the executable folder <top>/project/build/bin.
class AssetTree : public testing::Test {
protected:
    static void writeSettingsFile(const fs::path& path) { writeFile(path, "[window]\nwidth = 640\n"); }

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
    writeSettingsFile(top / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, FolderWithTheAssetsNameDoesNotCount) {
    fs::create_directories(root / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, WithoutAMarkerTheSearchClimbsToTheFilesystemRoot) {
    fs::remove(root / "CMakeLists.txt");
    writeSettingsFile(top / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), (top / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, AbsolutePathFoundFromEveryFolderCountsOnce) {
    const fs::path file = root / "assets/settings/window.ini";
    writeSettingsFile(file);
    EXPECT_EQ(findAssetPath(binFolder, file.string()), file.string());
}

TEST_F(AssetTree, LinkToTheSameFileCountsOnceAndTheNearestPathIsReturned) {
    writeSettingsFile(root / "assets/settings/window.ini");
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
    EXPECT_THAT(findTextureFiles(binFolder, {"assets/textures/b.dds", "assets/textures/a.dds"}),
                testing::ElementsAre((root / "assets/textures/b.dds").string(), (root / "assets/textures/a.dds").string()));
}

TEST_F(AssetTree, MissingTextureFileIsFatal) {
    writeSettingsFile(root / "assets/textures/a.dds");
    const CapturedCall call =
        captureCall([&] { findTextureFiles(binFolder, {"assets/textures/a.dds", "assets/textures/missing.dds"}); });
    EXPECT_EQ(call.error, "Could not find texture file: assets/textures/missing.dds")
        << "a missing texture was accepted";
    EXPECT_THAT(call.output,
                MatchesRegex(pathUtilsLine("ERROR", "Could not find texture file: assets/textures/missing.dds")));
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningTest) {
    EXPECT_TRUE(fs::equivalent(executableFolder(), FENNICK_BIN_DIR));
}
}  // namespace
