#include "app/bootstrapped_window.h"
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <mxt.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

// The sRGB encoding of a linear colour channel, as a byte.
int srgbByte(float linear) {
    const float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(encoded * 255.0f));
}

// One frame through the framework: its render pass clears the image to the clear colour and presents it.
uint32_t presentClearedFrame() {
    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    return kstGetCurrentSwapchainImageIndex();
}

// One cleared frame whose copy is recorded after its render pass and written once the frame has completed.
bool presentClearedFrameWithScreenshot(const BootstrappedWindow& bootstrapped, const std::string& baseName) {
    const VulkanContext& context = bootstrapped.context;
    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    kstEndRenderPass();
    MxtScreenshotCopy copy = mxtRecordScreenshotCopy(
        kstGetCurrentCommandBuffer(), context.swapchainImages[kstGetCurrentSwapchainImageIndex()],
        context.swapchainExtent.width, context.swapchainExtent.height, context.device, context.physicalDevice);
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    kstWaitForPresentedFrame();
    return mxtWriteScreenshot(copy, baseName, context.surfaceFormat.format);
}

TEST(SaveScreenshot, AFrameIsWrittenAsRgbPixelsOfTheClearColour) {
    BootstrappedWindow bootstrapped(800, 800);
    const TemporaryFolder folder("fennick-screenshot-");
    const auto baseName = (folder / "cleared").string();

    OutputCapture capture;
    const bool saved = presentClearedFrameWithScreenshot(bootstrapped, baseName);
    const std::string output = capture.finish();
    EXPECT_TRUE(saved);
    // Four result checks (image, memory, bind, map), no validation message, then the success line.
    const std::string check = literalLogLine("CHECK", "Vulkan operation returned status code: VK_SUCCESS", "Utils") + "\n";
    std::string expected;
    for (int i = 0; i < 4; ++i) {
        expected += check;
    }
    EXPECT_THAT(output, MatchesRegex(expected + "Screenshot saved to disk\n"));

    const std::string file = readFile(baseName + ".ppm");
    ASSERT_EQ(file.size(), 1920015u);
    EXPECT_EQ(file.substr(0, 15), "P6\n800\n800\n255\n");
    // The swapchain stores blue first; the file must hold red, green, blue of the clear colour everywhere.
    const int red = srgbByte(0.14f);
    const int green = srgbByte(0.4f);
    const int blue = srgbByte(0.37f);
    for (size_t pixel : {size_t{0}, size_t{799}, size_t{800 * 400 + 400}, size_t{800 * 800 - 1}}) {
        const size_t offset = 15 + pixel * 3;
        EXPECT_NEAR(static_cast<uint8_t>(file[offset]), red, 1) << "pixel " << pixel;
        EXPECT_NEAR(static_cast<uint8_t>(file[offset + 1]), green, 1) << "pixel " << pixel;
        EXPECT_NEAR(static_cast<uint8_t>(file[offset + 2]), blue, 1) << "pixel " << pixel;
    }

    // The image went back to present-source layout, so frames go on as usual.
    OutputCapture nextFrameCapture;
    presentClearedFrame();
    const std::string nextFrameOutput = nextFrameCapture.finish();
    EXPECT_FALSE(hasValidationMessage(nextFrameOutput)) << nextFrameOutput;
    const std::string shutdownOutput = bootstrapped.shutdown();
    EXPECT_FALSE(hasValidationMessage(shutdownOutput)) << shutdownOutput;
}

TEST(SaveScreenshot, AnOutputFileThatCannotBeOpenedIsReportedAndNotCalledSaved) {
    BootstrappedWindow bootstrapped(800, 800);

    OutputCapture capture;
    const bool saved = presentClearedFrameWithScreenshot(bootstrapped, "/nonexistent-folder/shot");
    const std::string output = capture.finish();
    EXPECT_FALSE(saved);
    EXPECT_THAT(output, ContainsRegex(literalLogLine("ERROR",
                                                     "Could not open the screenshot file '/nonexistent-folder/shot.ppm' "
                                                     "for writing: No such file or directory",
                                                     "Utils") +
                                      "\n$"));
    EXPECT_THAT(output, Not(HasSubstr("Screenshot saved to disk")));
}
}  // namespace
