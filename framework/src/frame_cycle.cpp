// The per-frame cycle: wait and acquire, record inside the render pass, submit, present.
// One frame is in flight, so the frame index is always 0 once the first frame has started.
#include "framework_state.h"
#include "pipelines_internal.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Per-frame waits must not stop the game, so a failing result is only reported.
void reportFailedResult(vk::Result result, int line) {
    if (static_cast<int>(result) < 0) {
        writeLogLine(LogTag::Error, kSourceKestrel,
                     std::string("Vulkan operation was not successful with error code ") +
                         kstResultToString(static_cast<VkResult>(result)),
                     line);
    }
}

// Out-of-date and suboptimal both ask for a new swapchain at the surface's current size.
bool swapchainOutdatedBy(vk::Result result) {
    return result == vk::Result::eErrorOutOfDateKHR || result == vk::Result::eSuboptimalKHR;
}

// A lost surface or device ends the game mid-run, so it gets the full fatal path with its ERROR line; the
// message is the one the Vulkan-Hpp exception would carry.
void raiseUnlessPresentable(vk::Result result, const char* call) {
    if (static_cast<int>(result) < 0) {
        KST_ERROR(std::string(call) + ": " + vk::to_string(result));
    }
}

void waitForFrameFence(std::int32_t frame) {
    const vk::Fence fence = *kstState.inFlightFences[frame];
    reportFailedResult(kstState.device.waitForFences(1, &fence, VK_TRUE, UINT64_MAX), __LINE__);
}

}  // namespace

double kstWaitForNextSwapchainImage() {
    kstRequireInitialized();
    kstDestroyExpiredPipelines(kstState.frameCounter);
    ++kstState.frameCounter;
    kstState.frameIndex = static_cast<std::int32_t>(kstState.frameCounter % KST_CONCURRENT_FRAMES);
    const double startSeconds = glfwGetTime();

    const std::int32_t frame = kstState.frameIndex;
    waitForFrameFence(frame);

    std::uint32_t imageIndex = 0;
    const auto acquired = static_cast<vk::Result>(vkAcquireNextImageKHR(
        kstState.device, kstState.swapchain, UINT64_MAX, *kstState.imageAvailableSemaphores[frame], VK_NULL_HANDLE,
        &imageIndex));
    kstState.imageAcquired = false;
    if (swapchainOutdatedBy(acquired)) {
        kstState.swapchainOutOfDate = true;
    }
    // Nothing was acquired and the semaphore stays unsignalled; the fence stays signalled for the next try.
    if (acquired == vk::Result::eErrorOutOfDateKHR) {
        return glfwGetTime() - startSeconds;
    }
    raiseUnlessPresentable(acquired, "vk::Device::acquireNextImageKHR");
    kstState.imageAcquired = true;
    kstState.currentImageIndex = imageIndex;

    const vk::Fence fence = *kstState.inFlightFences[frame];
    reportFailedResult(kstState.device.resetFences(1, &fence), __LINE__);
    const auto presentedByThisFrame = std::find(kstState.imagesInFlight.begin(), kstState.imagesInFlight.end(), frame);
    if (presentedByThisFrame != kstState.imagesInFlight.end()) {
        *presentedByThisFrame = -1;
    }

    const std::int32_t lastFrameOfImage = kstState.imagesInFlight[kstState.currentImageIndex];
    if (lastFrameOfImage >= 0) {
        waitForFrameFence(lastFrameOfImage);
    }

    // A semaphore wait also orders every later submission on the queue, so the game's command buffer
    // does not have to wait on the image itself.
    const vk::Semaphore imageAvailable = *kstState.imageAvailableSemaphores[frame];
    const vk::PipelineStageFlags waitStages = kstState.externalDstStageMask;
    kstState.queue.submit(vk::SubmitInfo(1, &imageAvailable, &waitStages, 0, nullptr, 0, nullptr));
    return glfwGetTime() - startSeconds;
}

void kstStartRecordingCommands() {
    kstRequireInitialized();
    // Buffers older than the last waited-for frame are finished, so only that many are kept.
    const std::size_t kept = std::max<std::size_t>(1, kstState.swapchainImages.size());
    while (kstState.commandBuffers.size() > kept) {
        kstState.commandBuffers.pop_front();
    }
    std::vector<vk::UniqueCommandBuffer> allocated = kstState.device.allocateCommandBuffersUnique(
        vk::CommandBufferAllocateInfo(*kstState.commandPool, vk::CommandBufferLevel::ePrimary, 1));
    kstState.commandBuffers.push_back(std::move(allocated.front()));

    const vk::CommandBuffer commandBuffer = *kstState.commandBuffers.back();
    commandBuffer.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    const std::uint32_t image = kstState.currentImageIndex;
    commandBuffer.beginRenderPass(vk::RenderPassBeginInfo(*kstState.renderPass, *kstState.framebuffers[image],
                                                          vk::Rect2D({0, 0}, kstState.imageExtent),
                                                          kstState.clearValues[image]),
                                  vk::SubpassContents::eInline);
    kstState.renderPassOpen = true;
    const vk::Extent2D extent = kstState.imageExtent;
    commandBuffer.setViewport(0, vk::Viewport(0.0f, 0.0f, static_cast<float>(extent.width),
                                              static_cast<float>(extent.height), 0.0f, 1.0f));
    commandBuffer.setScissor(0, vk::Rect2D({0, 0}, extent));
}

VkCommandBuffer kstGetCurrentCommandBuffer() {
    if (kstState.commandBuffers.empty()) {
        KST_ERROR("There are no command buffers. Have you called kstStartRecordingCommands beforehand?");
    }
    return *kstState.commandBuffers.back();
}

void kstEndRenderPass() {
    const vk::CommandBuffer commandBuffer = kstGetCurrentCommandBuffer();
    if (kstState.renderPassOpen) {
        commandBuffer.endRenderPass();
        kstState.renderPassOpen = false;
    }
}

void kstEndRecordingCommands() {
    kstRequireInitialized();
    if (kstState.commandBuffers.empty()) {
        KST_ERROR("There are no command buffers which could be recording.Have you called kstStartRecordingCommands "
                  "beforehand?");
    }
    kstEndRenderPass();
    const vk::CommandBuffer commandBuffer = *kstState.commandBuffers.back();
    commandBuffer.end();
    kstState.queue.submit(vk::SubmitInfo(0, nullptr, nullptr, 1, &commandBuffer, 0, nullptr));
}

void kstPresentCurrentSwapchainImage() {
    kstRequireInitialized();
    const std::int32_t frame = kstState.frameIndex;
    // A signal and a fence cover all earlier work on the queue, so this empty batch marks the frame's end.
    const vk::Semaphore renderFinished = *kstState.renderFinishedSemaphores[frame];
    kstState.queue.submit(vk::SubmitInfo(0, nullptr, nullptr, 0, nullptr, 1, &renderFinished),
                          *kstState.inFlightFences[frame]);
    const vk::SwapchainKHR swapchain = kstState.swapchain;
    const std::uint32_t image = kstState.currentImageIndex;
    const vk::PresentInfoKHR presentInfo(1, &renderFinished, 1, &swapchain, &image);
    // Called through the C entry point, whose out-of-date answer is a result rather than an exception; that
    // answer still consumes the semaphore wait, so only the swapchain needs replacing.
    const auto presented = static_cast<vk::Result>(
        vkQueuePresentKHR(kstState.queue, &static_cast<const VkPresentInfoKHR&>(presentInfo)));
    kstState.imagesInFlight[image] = frame;
    kstState.imageAcquired = false;
    if (swapchainOutdatedBy(presented)) {
        kstState.swapchainOutOfDate = true;
        return;
    }
    raiseUnlessPresentable(presented, "vk::Queue::presentKHR");
}

void kstWaitForPresentedFrame() {
    kstRequireInitialized();
    if (kstState.frameIndex >= 0) {
        waitForFrameFence(kstState.frameIndex);
    }
}

bool kstSwapchainImageAcquired() { return kstState.imageAcquired; }

bool kstSwapchainNeedsRecreation() { return kstState.swapchainOutOfDate; }

uint32_t kstGetCurrentSwapchainImageIndex() { return kstState.currentImageIndex; }
