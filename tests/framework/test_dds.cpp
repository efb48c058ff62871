/*
 * Exercises the framework calls that report the format and extent of a DDS level and the one that
 * loads a level into a Vulkan buffer, on stored fixture files and on files written by the tests.
 * Failing calls run under captureCall, which yields both the error text and the log output, so
 * wording and line order are checked together. The queries and the refusals at opening run without
 * setting up a device. The buffer tests start the framework on offscreen targets, compare buffer
 * memory with slices of the file, and destroy the buffers they obtain.
 */
#include "framework/dds_test_files.h"
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/special_paths.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"
#include "vulkan_test_fixture.h"

#include <kestrel.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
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
    // Writing a name again replaces the earlier file, which lets loops reuse one name. The
    // returned path is good only while the fixture, and with it folder_, is alive.
    std::string write(const char* name, const std::vector<std::byte>& bytes) {
        const auto path = folder_ / name;
        writeDdsTestFile(path, bytes);
        return path.string();
    }

    TemporaryFolder folder_{"fennick-dds-"};
};

// The framework error: the bare message raised, and exactly one ERROR line with it on standard output.
void expectFrameworkError(const CapturedCall& failure, const std::string& message) {
    EXPECT_EQ(failure.error, message);
    // MatchesRegex must match the whole text, so any other line in the output fails the check. A
    // load that logs its progress before failing needs a different check.
    EXPECT_THAT(failure.output, MatchesRegex(literalLogLine("ERROR", message, "Kestrel") + "\n"));
}

TEST(KstGetDdsImageLevelInfo, ReportsTheSrgbFormatAndTheExtentOfTheLevel) {
    // Extents halve per level and stop at 1: level 3 of 256x128 is 32x16, and at level 8 the width
    // reaches 1 while the height, already 1 at level 7, stays there. The cube map reports the
    // extent of a single face.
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
        // The temporary path string lives until the end of this statement, so the pointer stays
        // valid during the call.
        const KstDdsImageInfo info = kstGetDdsImageLevelInfo(fixturePath(c.file).c_str(), c.level);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.extent.width, c.width);
        EXPECT_EQ(info.extent.height, c.height);
    }
}

TEST(KstGetDdsImageInfo, IsTheInformationOfLevelZero) {
    // The file has seven levels, so starting from a wrong level would show in the extent: level 1
    // would be 32x32.
    const KstDdsImageInfo info = kstGetDdsImageInfo(fixturePath("bc3_64x64_mips.dds").c_str());
    EXPECT_EQ(info.format, VK_FORMAT_BC3_SRGB_BLOCK);
    EXPECT_EQ(info.extent.width, 64u);
    EXPECT_EQ(info.extent.height, 64u);
}

TEST_F(WrittenDdsFiles, ExtendedHeaderFormatsAreReportedAsTheirSrgbVariants) {
    // Each pair of codes, such as 71 and 72, differs only in being linear or sRGB, and both must
    // be reported as sRGB. BC1 from an extended header is reported with alpha, unlike the plain
    // DXT1 fixtures above.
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
        // An 8x4 image is two blocks: 16 bytes in BC1, 32 in BC2 and BC3. Using 32 for every case
        // is enough for all of them and leaves spare bytes after the BC1 pixels.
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
        // The message is compared letter for letter, so a change of wording in the framework needs
        // the same change here.
        expectFrameworkError(captureCall([&] { kstGetDdsImageLevelInfo(path.c_str(), 1); }),
                             "The specificed level[1] is not available in the DDS image file at path[" + path +
                                 "]. Your are probably trying to load a level > 0 from a file which does not "
                                 "contain mipmap levels.");
    }
    // 64 halves down to 1 in six steps, so levels 0 to 6 exist and 7 is the first one missing. A
    // file that has mipmaps gets the same message as one without.
    const std::string path = fixturePath("bc3_64x64_mips.dds");
    EXPECT_EQ(captureCall([&] { kstGetDdsImageLevelInfo(path.c_str(), 7); }).error,
              "The specificed level[7] is not available in the DDS image file at path[" + path +
                  "]. Your are probably trying to load a level > 0 from a file which does not contain mipmap "
                  "levels.");
}

TEST_F(WrittenDdsFiles, UncompressedFilesRaiseTheUnsupportedFormatError) {
    // Red sits in the lowest byte, a layout the reader does recognise. With 4 x 4 x 4 = 64 pixel
    // bytes the file is complete, so the refusal can come only from the format and not from
    // damage.
    DdsFileDescription rgba{.width = 4, .height = 4, .pixelFormatFlags = kDdsRgbFlag | kDdsAlphaPixelsFlag,
                            .fourCc = "", .rgbBitCount = 32, .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}};
    rgba.pixelByteCount = 64;
    for (const std::string& path : {write("rgba8.dds", makeDdsFile(rgba)), fixturePath("bgra8_16x16_nomips.dds")}) {
        expectFrameworkError(captureCall([&] { kstGetDdsImageInfo(path.c_str()); }),
                             "Unable to load DDS image file [" + path + "] due to an unsupported format.");
    }
}

TEST_F(WrittenDdsFiles, FormatsTheReaderDoesNotKnowRaiseTheUnsupportedFormatErrorAfterTheLevelCheck) {
    // No pixel bytes follow the headers, yet the error must be about the format: without a known
    // format there is no size to hold the file against.
    const std::string path = write("bc7.dds", makeDdsFile({.fourCc = "DX10", .dxgiFormat = 98}));
    expectFrameworkError(captureCall([&] { kstGetDdsImageInfo(path.c_str()); }),
                         "Unable to load DDS image file [" + path + "] due to an unsupported format.");
    // A mipmap count of 0 means one level, so this request is wrong in both level and format. The
    // level error has to win.
    EXPECT_THAT(captureCall([&] { kstGetDdsImageLevelInfo(path.c_str(), 1); }).error,
                testing::StartsWith("The specificed level[1] is not available"));
}

TEST(KstGetDdsImageInfo, AMissingFileRaisesTheLoadError) {
    const std::string path = fixturePath("no_such_file.dds");
    expectFrameworkError(captureCall([&] { kstGetDdsImageInfo(path.c_str()); }),
                         "Unable to load DDS image file from path[" + path + "]");
}

TEST(KstLoadDdsImageIntoHostCoherentBuffer, AMissingFileRaisesTheFileErrorBeforeAnyProgressLine) {
    const std::string path = fixturePath("no_such_file.dds");
    const CapturedCall failure = captureCall([&] { kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), 0); });
    // The loader words a missing file differently from the info calls. This check already allows
    // no second line; the one below names the progress line so that a failure points at it.
    expectFrameworkError(failure, "Unable to load file[" + path + "].");
    EXPECT_THAT(failure.output, Not(HasSubstr("Loading DDS image file")));
}

TEST_F(WrittenDdsFiles, EveryTruncationRaisesTheLoadError) {
    // The whole file is 5616 bytes: 128 of header and a BC3 chain of 4096 + 1024 + 256 + 64 + 16 +
    // 16 + 16. Each shorter length is tried, including 0 and cuts inside the header.
    const auto bytes = readDdsTestFile(kDdsFolder / "bc3_64x64_mips.dds");
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::string path = write("truncated.dds", std::vector(bytes.begin(), bytes.begin() + length));
        // Level 0 is complete from 4224 bytes on, but a file cut later must still fail: the whole
        // chain has to be present whichever level is asked for.
        const CapturedCall failure = captureCall([&] { kstGetDdsImageLevelInfo(path.c_str(), 0); });
        // ASSERT stops at the first wrong length instead of reporting thousands of them.
        ASSERT_EQ(failure.error, "Unable to load DDS image file from path[" + path + "]") << "cut at " << length;
    }
}

TEST_F(WrittenDdsFiles, AFolderOrAnEmptyFileRaisesTheLoadError) {
    // A folder gets a reason after the path, while the empty file below gets the bare message, the
    // same as a truncated one.
    const std::string folder = folder_.path().string();
    EXPECT_EQ(captureCall([&] { kstGetDdsImageInfo(folder.c_str()); }).error,
              "Unable to load DDS image file from path[" + folder + "]: it is a directory, not a regular file");
    const std::string empty = write("empty.dds", {});
    EXPECT_EQ(captureCall([&] { kstGetDdsImageInfo(empty.c_str()); }).error,
              "Unable to load DDS image file from path[" + empty + "]");
}

// Neither call waits for a pipe or reads a device without end: each kind is refused at once with its reason.
TEST(KstLoadDdsImageIntoHostCoherentBuffer, ASpecialFileIsRefusedWithItsReasonBeforeAnyProgressLine) {
    const SpecialPaths special;
    for (const SpecialPath& path : special.all()) {
        const std::string given = path.path.string();
        const CapturedCall failure =
            captureCall([&] { kstLoadDdsImageIntoHostCoherentBuffer(given.c_str(), 0); });
        // Both calls give the same refusal text, but the loader's message ends in a full stop and
        // the info call's does not.
        EXPECT_EQ(failure.error, "Unable to load file[" + given + "]: " + path.refusal + ".") << path.what;
        EXPECT_THAT(failure.output, Not(HasSubstr("Loading DDS image file"))) << path.what;
        EXPECT_EQ(captureCall([&] { kstGetDdsImageInfo(given.c_str()); }).error,
                  "Unable to load DDS image file from path[" + given + "]: " + path.refusal)
            << path.what;
    }
}
// Staging buffers on lavapipe, with the validation layer watching. Offscreen targets, because a framework
// error shuts GLFW down under a real swapchain.
class DdsStagingBuffers : public VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the code below would go on with a device that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        RenderTargetOptions options;
        options.kind = TargetKind::Offscreen;
        options.withDepth = false;
        createRenderTargets(options);
        ASSERT_TRUE(initFramework());
    }

    // What the buffer's memory holds, over the size it was created with.
    std::vector<std::byte> contentsOf(VkBuffer buffer) {
        // at() throws for a buffer that is not registered, so the contents must be read before the
        // buffer is destroyed.
        const KstBackingMemory& backing = kstState.bufferRegistry.at(buffer);
        std::vector<std::byte> bytes(backing.resourceSize);
        // Host coherent memory needs no invalidation before the host reads it. Vulkan allows one
        // mapping of a memory object at a time, so the bytes are copied out and the mapping is
        // released before returning.
        const void* mapped = device.mapMemory(backing.memory.get(), 0, backing.resourceSize);
        std::memcpy(bytes.data(), mapped, bytes.size());
        device.unmapMemory(backing.memory.get());
        return bytes;
    }

    // The range offset to offset + size must lie within the file, as the iterators are not
    // checked.
    static std::vector<std::byte> fileBytes(const std::vector<std::byte>& file, size_t offset, size_t size) {
        return {file.begin() + static_cast<std::ptrdiff_t>(offset),
                file.begin() + static_cast<std::ptrdiff_t>(offset + size)};
    }
};

// Level 3 is 32x16 texels, 8x4 blocks of 8 bytes, after levels of 16384, 4096 and 1024 bytes.
TEST_F(DdsStagingBuffers, LevelThreeOfA256By128Bc1FileIsItsTwoHundredFiftySixBytes) {
    const std::string path = fixturePath("bc1_256x128_mips.dds");
    VkBuffer buffer = VK_NULL_HANDLE;
    std::string output;
    {
        OutputCapture capture;
        buffer = kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), 3);
        output = capture.finish();
    }
    const std::string progress = "Loading DDS image file from path[" + path + "]...";
    // Counting matching lines requires the progress line exactly once but leaves room for other
    // output.
    EXPECT_EQ(linesMatching(output, literalLogLine("LOG", progress, "Kestrel")).size(), 1u) << output;
    const auto contents = contentsOf(buffer);
    EXPECT_EQ(contents.size(), 256u);
    EXPECT_EQ(contents, fileBytes(readDdsTestFile(path), 128 + 16384 + 4096 + 1024, 256));
    kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
}

// Each face holds 128 + 32 + 8 + 8 + 8 bytes; face and level pick their own part of the file.
TEST_F(DdsStagingBuffers, EveryFaceAndLevelOfACubeMapHoldsItsOwnBytes) {
    const std::string path = fixturePath("cube_bc1_16x16_mips.dds");
    const auto file = readDdsTestFile(path);
    // Running sums of the sizes below. The last level ends at 176 + 8 = 184, which is the distance
    // from one face to the next.
    const size_t levelOffsets[] = {0, 128, 160, 168, 176};
    const size_t levelSizes[] = {128, 32, 8, 8, 8};
    for (uint32_t face = 0; face < 6; ++face) {
        for (uint32_t level = 0; level < 5; ++level) {
            SCOPED_TRACE("face " + std::to_string(face) + " level " + std::to_string(level));
            OutputCapture quiet;
            // With three arguments the face comes before the level; the two-argument form takes
            // only the level after the path.
            const VkBuffer buffer = kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), face, level);
            quiet.finish();
            // Face 2 level 1 starts at 128 + 2 * 184 + 128 = 624. The last piece, face 5 level 4,
            // starts at 1224 and ends at 1232, the end of the file.
            EXPECT_EQ(contentsOf(buffer), fileBytes(file, 128 + face * 184 + levelOffsets[level], levelSizes[level]));
            kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
        }
    }
}

TEST_F(DdsStagingBuffers, AFaceTheFileDoesNotHaveRaisesTheFaceErrorAndMakesNoBuffer) {
    const std::string path = fixturePath("bc1_256x128_mips.dds");
    // Taken before the call, so that an unchanged count afterwards shows that the failed load left
    // no buffer registered.
    const size_t registered = kstState.bufferRegistry.size();
    const CapturedCall failure =
        captureCall([&] { kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), 1, 0); });
    EXPECT_EQ(failure.error, "The specified face[1] is not available in the DDS image file at path[" + path + "].");
    // The ERROR line is counted rather than matched against the whole output, which leaves room
    // for a progress line before it.
    EXPECT_EQ(linesMatching(failure.output, literalLogLine("ERROR", failure.error, "Kestrel")).size(), 1u);
    EXPECT_EQ(kstState.bufferRegistry.size(), registered);
}

TEST_F(DdsStagingBuffers, LoadErrorsComeAfterTheProgressLine) {
    const std::string path = fixturePath("bc2_64x64_nomips.dds");
    const CapturedCall failure = captureCall([&] { kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), 1); });
    EXPECT_THAT(failure.error, testing::StartsWith("The specificed level[1] is not available"));
    // One pattern spans the whole output and so fixes the order, progress first and error second.
    // The brackets are escaped because logLinePattern takes a regular expression, where
    // literalLogLine takes plain text.
    EXPECT_THAT(failure.output,
                MatchesRegex(logLinePattern("LOG", "Loading DDS image file from path\\[.*\\]\\.\\.\\.", "Kestrel") +
                             "\nERROR:   The specificed level.*\n"));
}

// The way the game uses the buffers: copy every level into a BC1 sRGB image, then read level 3 back.
TEST_F(DdsStagingBuffers, BuffersFillEveryLevelOfACompressedImage) {
    const std::string path = fixturePath("bc1_256x128_mips.dds");
    const KstDdsImageInfo info = kstGetDdsImageInfo(path.c_str());
    // The image is a transfer destination for the uploads and a transfer source for the readback;
    // Vulkan requires both usages to be declared at creation.
    const VkImage image = kstCreateDeviceLocalImageWithBackingMemory(
        info.extent.width, info.extent.height, info.format,
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, 1, 0);
    // 256 bytes is exactly level 3, 8x4 blocks of 8 bytes, so the two buffers can later be
    // compared whole.
    const VkBuffer readback = kstCreateHostCoherentBufferWithBackingMemory(256, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    std::vector<VkBuffer> staging;
    {
        const OutputCapture quiet;
        // Loaded in level order, so that the index in staging is the level. 256x128 has nine
        // levels, 0 to 8.
        for (uint32_t level = 0; level < 9; ++level) {
            staging.push_back(kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), level));
        }
    }

    const vk::UniqueCommandPool pool = device.createCommandPoolUnique({vk::CommandPoolCreateFlagBits::eTransient, 0});
    // A plain handle, freed together with its pool, so the pool has to outlive the wait for the
    // fence.
    const vk::CommandBuffer commands =
        device.allocateCommandBuffers({pool.get(), vk::CommandBufferLevel::ePrimary, 1}).front();
    commands.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    const vk::ImageSubresourceRange allLevels(vk::ImageAspectFlagBits::eColor, 0, 9, 0, 1);
    // Starting from the undefined layout discards the old contents, which is fine because every
    // level is overwritten. There is no earlier access to wait for, hence the empty source mask.
    commands.pipelineBarrier(vk::PipelineStageFlagBits::eTopOfPipe, vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
                             vk::ImageMemoryBarrier({}, vk::AccessFlagBits::eTransferWrite, vk::ImageLayout::eUndefined,
                                                    vk::ImageLayout::eTransferDstOptimal, VK_QUEUE_FAMILY_IGNORED,
                                                    VK_QUEUE_FAMILY_IGNORED, image, allLevels));
    for (uint32_t level = 0; level < 9; ++level) {
        const KstDdsImageInfo levelInfo = kstGetDdsImageLevelInfo(path.c_str(), level);
        // The buffer offset is 0 because each buffer holds one level, and zero row length and
        // height mean tightly packed. Extents are in texels: 2x1 and 1x1 are smaller than a 4x4
        // block, which Vulkan accepts where the copy reaches the edge of the level.
        commands.copyBufferToImage(
            staging[level], image, vk::ImageLayout::eTransferDstOptimal,
            vk::BufferImageCopy(0, 0, 0, {vk::ImageAspectFlagBits::eColor, level, 0, 1}, {0, 0, 0},
                                {levelInfo.extent.width, levelInfo.extent.height, 1}));
    }
    // The uploads must be finished and visible before the readback, and the layout must suit a
    // copy source. All nine levels change layout, though only level 3 is read.
    commands.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
                             vk::ImageMemoryBarrier(vk::AccessFlagBits::eTransferWrite,
                                                    vk::AccessFlagBits::eTransferRead,
                                                    vk::ImageLayout::eTransferDstOptimal,
                                                    vk::ImageLayout::eTransferSrcOptimal, VK_QUEUE_FAMILY_IGNORED,
                                                    VK_QUEUE_FAMILY_IGNORED, image, allLevels));
    commands.copyImageToBuffer(image, vk::ImageLayout::eTransferSrcOptimal, readback,
                               vk::BufferImageCopy(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 3, 0, 1}, {0, 0, 0},
                                                   {32, 16, 1}));
    // The fence tells the host that the work is done but does not make the written memory visible
    // to it; this barrier does.
    commands.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eHost, {},
                             vk::MemoryBarrier(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead), {},
                             {});
    commands.end();
    const vk::UniqueFence done = device.createFenceUnique({});
    queue.submit(vk::SubmitInfo({}, {}, commands), done.get());
    // Until the fence signals, the device may still use the buffers and the image, so they can be
    // neither read nor destroyed before this point.
    ASSERT_EQ(device.waitForFences(done.get(), VK_TRUE, UINT64_MAX), vk::Result::eSuccess);

    // Buffer and image copies move compressed blocks unchanged, so the bytes must be equal, not
    // merely similar in colour. LevelThreeOfA256By128Bc1FileIsItsTwoHundredFiftySixBytes ties the
    // staging buffer to the file itself.
    EXPECT_EQ(contentsOf(readback), contentsOf(staging[3]));
    for (const VkBuffer buffer : staging) {
        kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
    }
    kstDestroyHostCoherentBufferAndItsBackingMemory(readback);
    kstDestroyImageAndItsBackingMemory(image);
}
}  // namespace
