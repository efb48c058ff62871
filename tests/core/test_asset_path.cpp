#include "core/asset_path.h"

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
    void SetUp() override {
        char pattern[] = "/tmp/fennick-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top = pattern;
        root = top / "project";
        binFolder = root / "build" / "bin";
        fs::create_directories(binFolder);
        writeFile(root / "CMakeLists.txt");
    }
    void TearDown() override { fs::remove_all(top); }

    static void writeFile(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "[window]\nwidth = 640\n";
    }

    fs::path top;
    fs::path root;
    fs::path binFolder;
};

std::string regexEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

const std::string kLocation = " \\(in PathUtils at line #[0-9]+\\)\n";

TEST_F(AssetTree, FileInTheProjectRootIsFoundFromTheBuildFolder) {
    writeFile(root / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), (root / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, FileFoundNowhereGivesAnEmptyPath) {
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, CopyAboveTheProjectRootIsNeverSeen) {
    writeFile(top / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, FolderWithTheAssetsNameDoesNotCount) {
    fs::create_directories(root / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), "");
}

TEST_F(AssetTree, WithoutAMarkerTheSearchClimbsToTheFilesystemRoot) {
    fs::remove(root / "CMakeLists.txt");
    writeFile(top / "assets/settings/window.ini");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"), (top / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, AbsolutePathFoundFromEveryFolderCountsOnce) {
    const fs::path file = root / "assets/settings/window.ini";
    writeFile(file);
    EXPECT_EQ(findAssetPath(binFolder, file.string()), file.string());
}

TEST_F(AssetTree, LinkToTheSameFileCountsOnceAndTheNearestPathIsReturned) {
    writeFile(root / "assets/settings/window.ini");
    fs::create_directory_symlink(root / "assets", binFolder / "assets");
    EXPECT_EQ(findAssetPath(binFolder, "assets/settings/window.ini"),
              (binFolder / "assets/settings/window.ini").string());
}

TEST_F(AssetTree, TwoDifferentCopiesAreListedNearestFirstAndAreFatal) {
    const fs::path buildCopy = binFolder / "assets/settings/window.ini";
    const fs::path rootCopy = root / "assets/settings/window.ini";
    writeFile(buildCopy);
    writeFile(rootCopy);
    testing::internal::CaptureStdout();
    try {
        findAssetPath(binFolder, "assets/settings/window.ini");
        testing::internal::GetCapturedStdout();
        FAIL() << "two copies were accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Remove all duplicates to fix this!");
    }
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                MatchesRegex("WARNING: Ambiguous asset file path: 'assets/settings/window\\.ini'" + kLocation +
                             "WARNING: Found this path at multiple locations\\. Don't know which one shall be used\\. "
                             "Candidates are:" + kLocation +
                             "LOG:       - " + regexEscaped(buildCopy.string()) + kLocation +
                             "LOG:       - " + regexEscaped(rootCopy.string()) + kLocation +
                             "ERROR:   Remove all duplicates to fix this!" + kLocation));
}

TEST_F(AssetTree, TextureFilesKeepTheirOrder) {
    writeFile(root / "assets/textures/b.dds");
    writeFile(root / "assets/textures/a.dds");
    EXPECT_THAT(findTextureFiles(binFolder, {"assets/textures/b.dds", "assets/textures/a.dds"}),
                testing::ElementsAre((root / "assets/textures/b.dds").string(), (root / "assets/textures/a.dds").string()));
}

TEST_F(AssetTree, MissingTextureFileIsFatal) {
    writeFile(root / "assets/textures/a.dds");
    testing::internal::CaptureStdout();
    try {
        findTextureFiles(binFolder, {"assets/textures/a.dds", "assets/textures/missing.dds"});
        testing::internal::GetCapturedStdout();
        FAIL() << "a missing texture was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Could not find texture file: assets/textures/missing.dds");
    }
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                MatchesRegex("ERROR:   Could not find texture file: assets/textures/missing\\.dds" + kLocation));
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningTest) {
    EXPECT_TRUE(fs::equivalent(executableFolder(), FENNICK_BIN_DIR));
}
}  // namespace
