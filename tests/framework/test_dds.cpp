#include "framework/dds_test_files.h"

#include <kestrel.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

const std::filesystem::path kDdsFolder = std::filesystem::path(FENNICK_TEST_DATA_DIR) / "dds";

std::string fixturePath(const char* name) {
    return (kDdsFolder / name).string();
}

// Files the tests write themselves, in a folder of their own that is removed afterwards.
class WrittenDdsFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fennick-dds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const char* name, const std::vector<std::byte>& bytes) {
        const auto path = folder_ / name;
        writeDdsTestFile(path, bytes);
        return path.string();
    }

    std::filesystem::path folder_;
};

struct CapturedFailure {
    std::string message;  // the exception's text, empty when nothing was raised
    std::string output;   // what was written to standard output meanwhile
};

CapturedFailure captureFailure(const std::function<void()>& call) {
    CapturedFailure failure;
    testing::internal::CaptureStdout();
    try {
        call();
    } catch (const std::runtime_error& error) {
        failure.message = error.what();
    }
    failure.output = testing::internal::GetCapturedStdout();
    return failure;
}

std::string escapeForRegex(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// The framework error: the bare message raised, and exactly one ERROR line with it on standard output.
void expectFrameworkError(const CapturedFailure& failure, const std::string& message) {
    EXPECT_EQ(failure.message, message);
    EXPECT_THAT(failure.output,
                MatchesRegex("ERROR:   " + escapeForRegex(message) + " \\(in Kestrel at line #[0-9]+\\)\n"));
}

TEST(KstGetDdsImageLevelInfo, ReportsTheSrgbFormatAndTheExtentOfTheLevel) {
    const struct {
        const char* file;
        uint32_t level;
        VkFormat format;
        uint32_t width, height;
    } cases[] = {
        {"bc1_256x128_mips.dds", 0, VK_FORMAT_BC1_RGB_SRGB_BLOCK, 256, 128},
        {"bc1_256x128_mips.dds", 3, VK_FORMAT_BC1_RGB_SRGB_BLOCK, 32, 16},
        {"bc1_256x128_mips.dds", 8, VK_FORMAT_BC1_RGB_SRGB_BLOCK, 1, 1},
        {"bc2_64x64_nomips.dds", 0, VK_FORMAT_BC2_SRGB_BLOCK, 64, 64},
        {"bc3_64x64_mips.dds", 6, VK_FORMAT_BC3_SRGB_BLOCK, 1, 1},
        {"cube_bc1_16x16_mips.dds", 1, VK_FORMAT_BC1_RGB_SRGB_BLOCK, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " level " + std::to_string(c.level));
        const KstDdsImageInfo info = kstGetDdsImageLevelInfo(fixturePath(c.file).c_str(), c.level);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.extent.width, c.width);
        EXPECT_EQ(info.extent.height, c.height);
    }
}

TEST(KstGetDdsImageInfo, IsTheInformationOfLevelZero) {
    const KstDdsImageInfo info = kstGetDdsImageInfo(fixturePath("bc3_64x64_mips.dds").c_str());
    EXPECT_EQ(info.format, VK_FORMAT_BC3_SRGB_BLOCK);
    EXPECT_EQ(info.extent.width, 64u);
    EXPECT_EQ(info.extent.height, 64u);
}

TEST_F(WrittenDdsFiles, ExtendedHeaderFormatsAreReportedAsTheirSrgbVariants) {
    const struct {
        uint32_t dxgiFormat;
        VkFormat reported;
    } cases[] = {
        {71, VK_FORMAT_BC1_RGBA_SRGB_BLOCK}, {72, VK_FORMAT_BC1_RGBA_SRGB_BLOCK}, {74, VK_FORMAT_BC2_SRGB_BLOCK},
        {75, VK_FORMAT_BC2_SRGB_BLOCK},      {77, VK_FORMAT_BC3_SRGB_BLOCK},      {78, VK_FORMAT_BC3_SRGB_BLOCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dxgiFormat);
        DdsFileDescription description{.width = 8, .height = 4, .fourCc = "DX10", .dxgiFormat = c.dxgiFormat};
        description.pixelByteCount = 32;
        const std::string path = write("extended.dds", makeDdsFile(description));
        const KstDdsImageInfo info = kstGetDdsImageInfo(path.c_str());
        EXPECT_EQ(info.format, c.reported);
        EXPECT_EQ(info.extent.width, 8u);
        EXPECT_EQ(info.extent.height, 4u);
    }
}

TEST(KstGetDdsImageLevelInfo, ALevelBeyondTheFilesLevelsRaisesTheLevelError) {
    // The uncompressed file has one level too, and the level error comes before the format error.
    for (const char* file : {"bc2_64x64_nomips.dds", "bgra8_16x16_nomips.dds"}) {
        const std::string path = fixturePath(file);
        expectFrameworkError(captureFailure([&] { kstGetDdsImageLevelInfo(path.c_str(), 1); }),
                             "The specificed level[1] is not available in the DDS image file at path[" + path +
                                 "]. Your are probably trying to load a level > 0 from a file which does not "
                                 "contain mipmap levels.");
    }
    const std::string path = fixturePath("bc3_64x64_mips.dds");
    EXPECT_EQ(captureFailure([&] { kstGetDdsImageLevelInfo(path.c_str(), 7); }).message,
              "The specificed level[7] is not available in the DDS image file at path[" + path +
                  "]. Your are probably trying to load a level > 0 from a file which does not contain mipmap "
                  "levels.");
}

TEST_F(WrittenDdsFiles, UncompressedFilesRaiseTheUnsupportedFormatError) {
    DdsFileDescription rgba{.width = 4, .height = 4, .pixelFormatFlags = kDdsRgbFlag | kDdsAlphaPixelsFlag,
                            .fourCc = "", .rgbBitCount = 32, .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}};
    rgba.pixelByteCount = 64;
    for (const std::string& path : {write("rgba8.dds", makeDdsFile(rgba)), fixturePath("bgra8_16x16_nomips.dds")}) {
        expectFrameworkError(captureFailure([&] { kstGetDdsImageInfo(path.c_str()); }),
                             "Unable to load DDS image file [" + path + "] due to an unsupported format.");
    }
}

TEST(KstGetDdsImageInfo, AMissingFileRaisesTheLoadError) {
    const std::string path = fixturePath("no_such_file.dds");
    expectFrameworkError(captureFailure([&] { kstGetDdsImageInfo(path.c_str()); }),
                         "Unable to load DDS image file from path[" + path + "]");
}

TEST(KstLoadDdsImageIntoHostCoherentBuffer, AMissingFileRaisesTheFileErrorBeforeAnyProgressLine) {
    const std::string path = fixturePath("no_such_file.dds");
    const CapturedFailure failure = captureFailure([&] { kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), 0); });
    expectFrameworkError(failure, "Unable to load file[" + path + "].");
    EXPECT_THAT(failure.output, Not(HasSubstr("Loading DDS image file")));
}

TEST_F(WrittenDdsFiles, EveryTruncationRaisesTheLoadError) {
    const auto bytes = readDdsTestFile(kDdsFolder / "bc3_64x64_mips.dds");
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::string path = write("truncated.dds", std::vector(bytes.begin(), bytes.begin() + length));
        const CapturedFailure failure = captureFailure([&] { kstGetDdsImageLevelInfo(path.c_str(), 0); });
        ASSERT_EQ(failure.message, "Unable to load DDS image file from path[" + path + "]") << "cut at " << length;
    }
}

TEST_F(WrittenDdsFiles, AFolderOrAnEmptyFileRaisesTheLoadError) {
    for (const std::string& path : {folder_.string(), write("empty.dds", {})}) {
        EXPECT_EQ(captureFailure([&] { kstGetDdsImageInfo(path.c_str()); }).message,
                  "Unable to load DDS image file from path[" + path + "]");
    }
}
}  // namespace
