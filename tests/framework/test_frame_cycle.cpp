/*
 * Drives the framework through its frame loop, in which waiting for a swapchain image comes first,
 * then recording starts and ends, then the image is presented, and checks the shared kstState as
 * it goes. The first tests run that order with real render targets and watch the command buffer
 * list, the frame counters and the image bookkeeping. The others break the order or skip
 * initialisation, run the call through captureCall, and compare both the raised error text and the
 * single ERROR line it prints.
 */
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/text_files.h"
#include "vulkan_test_fixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A failed ASSERT returns from this helper only, so the recording would then be neither ended nor
// presented while the calling test goes on.
void runFrame() {
    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    ASSERT_NE(kstGetCurrentCommandBuffer(), VK_NULL_HANDLE);
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
}

// Each frame start waits for the previous frame, so a buffer older than the swapchain's image count is
// finished and can go; the synchronisation validation checks the claim on every frame.
TEST_F(VulkanTest, FrameCycleKeepsAtMostOneCommandBufferMoreThanThereAreImages) {
    createRenderTargets();
    ASSERT_TRUE(initFramework());
    const std::size_t imageCount = config.swapchainImages.size();
    // The choice of frame 4 below relies on three images, which give a limit of four buffers.
    ASSERT_EQ(imageCount, 3u);

    std::vector<VkCommandBuffer> started;
    for (int frame = 0; frame < 24; ++frame) {
        kstWaitForNextSwapchainImage();
        kstStartRecordingCommands();
        started.push_back(kstGetCurrentCommandBuffer());
        EXPECT_LE(kstState.commandBuffers.size(), imageCount + 1);
        // Frames 0 to 3 fill the list with started[0] to started[3]; the start of frame 4 adds a
        // fifth and drops the oldest, so started[1] is now in front.
        if (frame == 4) {
            EXPECT_EQ(*kstState.commandBuffers.front(), vk::CommandBuffer(started[1]));
        }
        kstEndRecordingCommands();
        kstPresentCurrentSwapchainImage();
        EXPECT_LT(kstGetCurrentSwapchainImageIndex(), imageCount);
        EXPECT_EQ(kstState.imagesInFlight[kstGetCurrentSwapchainImageIndex()], 0);
    }
    EXPECT_EQ(kstState.commandBuffers.size(), imageCount + 1);
    // The counter begins at -1, so 24 frame starts leave it at 23.
    EXPECT_EQ(kstState.frameCounter, 23);
    EXPECT_EQ(kstState.frameIndex, 0);
}

// The fence is created signalled, so the first frame start must come back rather than wait forever.
TEST_F(VulkanTest, FirstFrameStartAfterInitDoesNotWaitAndRecordsTheAcquiredImage) {
    createRenderTargets();
    ASSERT_TRUE(initFramework());
    EXPECT_EQ(kstGetCurrentSwapchainImageIndex(), 0u);
    EXPECT_GE(kstWaitForNextSwapchainImage(), 0.0);
    EXPECT_EQ(kstState.frameCounter, 0);
    EXPECT_EQ(kstState.frameIndex, 0);
    // Kept because the entry checked after presenting is that of the image acquired here.
    const std::uint32_t acquired = kstGetCurrentSwapchainImageIndex();
    kstStartRecordingCommands();
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    EXPECT_EQ(kstState.imagesInFlight[acquired], 0);
    runFrame();
}

TEST_F(VulkanTest, FrameCycleRecordsDrawsOfTheGameBetweenStartAndEnd) {
    createRenderTargets();
    ASSERT_TRUE(initFramework());
    for (int frame = 0; frame < 3; ++frame) {
        kstWaitForNextSwapchainImage();
        kstStartRecordingCommands();
        const vk::CommandBuffer commandBuffer = kstGetCurrentCommandBuffer();
        // Vulkan allows this clear only inside a render pass, so the frame start has to leave one
        // open with a colour attachment at index 0.
        const vk::ClearAttachment clear(vk::ImageAspectFlagBits::eColor, 0,
                                        vk::ClearColorValue(std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
        commandBuffer.clearAttachments(clear, vk::ClearRect(vk::Rect2D({0, 0}, {16, 16}), 0, 1));
        kstEndRecordingCommands();
        kstPresentCurrentSwapchainImage();
    }
}

TEST_F(VulkanTest, EndRecordingWithoutAStartedCommandBufferRaises) {
    createRenderTargets({.kind = TargetKind::Offscreen});
    ASSERT_TRUE(initFramework());
    const std::string message =
        "There are no command buffers which could be recording.Have you called kstStartRecordingCommands beforehand?";
    const CapturedCall call = captureCall(kstEndRecordingCommands);
    EXPECT_EQ(call.error, message);
    EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", message, "Kestrel")), ::testing::SizeIs(1));
}

// This check answers from the empty list alone, so the message speaks of a missing start and not
// of a missing initialisation.
TEST(FrameCycle, CurrentCommandBufferBeforeAnyStartRaisesEvenWithoutFramework) {
    const std::string message = "There are no command buffers. Have you called kstStartRecordingCommands beforehand?";
    const CapturedCall call = captureCall([] { kstGetCurrentCommandBuffer(); });
    EXPECT_EQ(call.error, message);
    EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", message, "Kestrel")), ::testing::SizeIs(1));
}

TEST(FrameCycle, EveryStepRaisesBeforeInitialisation) {
    const std::string message = "Framework not initialized. Ensure to invoke kstInitFramework beforehand!";
    const std::vector<std::function<void()>> steps = {
        [] { kstWaitForNextSwapchainImage(); },
        kstStartRecordingCommands,
        kstEndRecordingCommands,
        kstPresentCurrentSwapchainImage,
    };
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const CapturedCall call = captureCall(steps[step]);
        EXPECT_EQ(call.error, message) << "step " << step;
        EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", message, "Kestrel")), ::testing::SizeIs(1));
    }
}

}  // namespace
