/*
 * Checks the steps that turn image memory into a PPM file: the header, the packing of four-byte
 * texels into RGB, and the writing to disk. Packing is given the row pitch and whether blue comes
 * first, which a format check supplies. The file tests cover replacement, paths that cannot be
 * opened and a write that breaks off, where the earlier file must survive.
 */
#include <mxt.h>

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {
using testing::ElementsAre;
using testing::MatchesRegex;

TEST(PpmHeader, NamesWidthHeightAndMaximumOnTheirOwnLines) {
    EXPECT_EQ(mxtMakePpmHeader(800, 800), "P6\n800\n800\n255\n");
    EXPECT_EQ(mxtMakePpmHeader(1024, 600), "P6\n1024\n600\n255\n");
}

// B8G8R8A8_UINT stores blue first too, yet the check is expected to say no: it covers the SRGB,
// UNORM and SNORM variants only.
TEST(PackPpmPixels, OnlyBlueFirstFormatsAreSwizzled) {
    const struct {
        VkFormat format;
        bool blueFirst;
    } cases[] = {
        {VK_FORMAT_B8G8R8A8_SRGB, true},   {VK_FORMAT_B8G8R8A8_UNORM, true},  {VK_FORMAT_B8G8R8A8_SNORM, true},
        {VK_FORMAT_R8G8B8A8_SRGB, false},  {VK_FORMAT_R8G8B8A8_UNORM, false}, {VK_FORMAT_B8G8R8A8_UINT, false},
        {VK_FORMAT_A8B8G8R8_SRGB_PACK32, false},
    };
    // The fourth byte is alpha, which PPM has no room for, so three bytes come out per texel.
    const uint8_t texel[] = {10, 20, 30, 255};
    for (const auto& c : cases) {
        EXPECT_EQ(mxtIsBlueFirstFormat(c.format), c.blueFirst) << c.format;
        const auto pixels = mxtPackPpmPixels(texel, 1, 1, 4, mxtIsBlueFirstFormat(c.format));
        if (c.blueFirst) {
            EXPECT_THAT(pixels, ElementsAre(30, 20, 10)) << c.format;
        } else {
            EXPECT_THAT(pixels, ElementsAre(10, 20, 30)) << c.format;
        }
    }
}

TEST(PackPpmPixels, RowPaddingBeyondTheTexelsIsLeftOut) {
    // Two rows of two texels with a row pitch of 12: the last 4 bytes of each row are padding (0xEE).
    const uint8_t texels[] = {
        1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
        7, 8, 9, 0xFF, 10, 11, 12, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
    };
    EXPECT_THAT(mxtPackPpmPixels(texels, 2, 2, 12, false), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    EXPECT_THAT(mxtPackPpmPixels(texels, 2, 2, 12, true), ElementsAre(3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10));
}

TEST(WritePpmFile, ReplacesAnExistingFileWithHeaderAndPixels) {
    const TemporaryFolder folder("fennick-screenshot-");
    // The old text is longer than the 17 new bytes (11 of header, 6 of pixels), so a write without
    // truncation or replacement would show in the comparison.
    const auto path = folder.write("shot.ppm", "an older and much longer file that must not leave a tail behind");
    ASSERT_TRUE(mxtWritePpmFile(path.string(), 2, 1, {1, 2, 3, 4, 5, 6}));
    // None of the pixel bytes is zero, as std::string built from a literal would stop there.
    EXPECT_EQ(readFile(path), std::string("P6\n2\n1\n255\n\x01\x02\x03\x04\x05\x06"));
}

TEST(WritePpmFile, AFileThatCannotBeOpenedIsReportedWithTheSystemsReason) {
    const struct {
        const char* what;
        std::string path;
        const char* expectedMessage;
    } cases[] = {
        {"a folder that does not exist", "/nonexistent-folder/shot.ppm",
         "Could not open the screenshot file '/nonexistent-folder/shot.ppm' for writing: No such file or directory"},
        {"a device, which a rename would replace", "/dev/full",
         "Could not open the screenshot file '/dev/full' for writing: it is not a regular file"},
    };
    // The size must match the 800 by 800 passed below: 1,920,000 bytes.
    const std::vector<uint8_t> pixels(800 * 800 * 3, 0x7F);
    for (const auto& c : cases) {
        OutputCapture capture;
        const bool written = mxtWritePpmFile(c.path, 800, 800, pixels);
        // Finishing the capture before the expectations lets their failure messages reach the real
        // output.
        const std::string output = capture.finish();
        EXPECT_FALSE(written) << c.what;
        EXPECT_THAT(output, MatchesRegex(literalLogLine("ERROR", c.expectedMessage, "Utils") + "\n")) << c.what;
    }
}

// A write that runs out of room (here the file size limit, as a full disk would) leaves the earlier
// screenshot of that name whole, reports the system's reason, and leaves no temporary file behind.
TEST(WritePpmFile, AWriteThatCannotBeCompletedLeavesThePreviousFileAsItWas) {
    const TemporaryFolder folder("fennick-unfinished-screenshot-");
    const std::string previous = "P6\n1\n1\n255\n\x10\x20\x30";
    const auto path = folder.write("shot.ppm", previous);

    // The ignored signal and the size limit apply to a whole process, and the lowered hard limit
    // could not normally be raised again, so they are confined to a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Beyond the limit a write fails with EFBIG instead of the signal ending the writer.
        signal(SIGXFSZ, SIG_IGN);
        // 64 KiB is far below the 1,920,015 bytes of the full screenshot, so the write has to fail
        // partway.
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputCapture capture;
        const bool written = mxtWritePpmFile(path.string(), 800, 800, std::vector<uint8_t>(800 * 800 * 3, 0x7F));
        const std::string output = capture.finish();
        const bool reported = output.find("Could not write the whole screenshot file '" + path.string() +
                                          "': File too large") != std::string::npos;
        // _exit runs no destructors or exit handlers, so the child neither cleans up the parent's
        // folder nor carries on with the test run. The exit code is its only report: 0 needs both
        // the failed result and the message.
        _exit(!written && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported with its reason";
    EXPECT_EQ(readFile(path), previous);
    // One entry means that only shot.ppm is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}
}  // namespace
