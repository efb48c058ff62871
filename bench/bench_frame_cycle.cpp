// The cost of one empty 800x800 frame through Kestrel's frame cycle (wait, start, end, present), against the
// same submissions written directly against Vulkan. Needs a display (tools/run_benchmarks.sh provides Xvfb).
// The validation layer is off here, so the figures are the framework's own cost.
#include "kestrel.h"
#include "support/lavapipe_device.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <vulkan/vulkan.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Two benchmarks clear and present an empty frame on one shared window, device and swapchain, the
// first through the kst calls and the second through DirectFrameCycle. FrameBench holds what they
// share; it is built before either timed loop and lives until the program ends. Since both drive
// the same swapchain, each waits for the device to go idle before it returns, so no work of one is
// still running under the other. DirectFrameCycle keeps one frame in flight: fence, acquire, three
// queue submissions, present.
constexpr std::uint32_t kSize = 800;
// The depth image, its views and the render pass attachment all take this format, and Vulkan
// requires them to agree.
constexpr vk::Format kDepthFormat = vk::Format::eD32Sfloat;

LavapipeOptions frameBenchOptions() {
    LavapipeOptions options;
    options.name = "Kestrel frame benchmark";
    options.windowExtent = vk::Extent2D(kSize, kSize);
    return options;
}

// One window, device and swapchain shared by both benchmarks; Kestrel is initialised on it once.
struct FrameBench {
    // Members are built in the order written: the swapchain needs the device, and the depth image
    // needs the swapchain's extent.
    LavapipeDevice lavapipe{frameBenchOptions()};
    SwapchainImages swapchain = createSwapchain(lavapipe);
    VkImage depthImage = kstCreateDeviceLocalImageWithBackingMemory(
        lavapipe.physicalDevice, lavapipe.device, swapchain.extent.width, swapchain.extent.height,
        static_cast<VkFormat>(kDepthFormat), VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);

    FrameBench() {
        kstInitFramework(lavapipe.instance, lavapipe.surface, lavapipe.physicalDevice, lavapipe.device, lavapipe.queue,
                         lavapipe.queueFamilyIndex, swapchainConfigFor(swapchain, depthImage));
    }

    // The queue may still be using the images, so the device is idled first. The swapchain must go
    // in this body, because the lavapipe member that owns its device is destroyed right after it.
    ~FrameBench() {
        lavapipe.device.waitIdle();
        kstDestroyImageAndItsBackingMemory(depthImage);
        kstDestroyFramework();
        lavapipe.device.destroySwapchainKHR(swapchain.swapchain);
    }
};

FrameBench& frameBench() {
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count; the static keeps those calls on one window.
    static FrameBench bench;
    return bench;
}

// The same render pass, framebuffers, synchronisation and command-buffer handling as Kestrel's, written out.
struct DirectFrameCycle {
    vk::Device device;
    vk::Queue queue;
    vk::SwapchainKHR swapchain;
    // The Unique handles are destroyed in reverse order of declaration: command buffers before
    // their pool, framebuffers before the views and the render pass. Keep that order when adding
    // members.
    vk::UniqueRenderPass renderPass;
    std::vector<vk::UniqueImageView> views;
    std::vector<vk::UniqueFramebuffer> framebuffers;
    vk::UniqueSemaphore imageAvailable;
    vk::UniqueSemaphore renderFinished;
    vk::UniqueFence inFlight;
    vk::UniqueCommandPool commandPool;
    std::deque<vk::UniqueCommandBuffer> commandBuffers;
    std::array<vk::ClearValue, 2> clearValues;
    const vk::PipelineStageFlags waitStages = vk::PipelineStageFlagBits::eFragmentShader |
                                              vk::PipelineStageFlagBits::eEarlyFragmentTests |
                                              vk::PipelineStageFlagBits::eLateFragmentTests |
                                              vk::PipelineStageFlagBits::eColorAttachmentOutput;

    vk::Extent2D extent;

    explicit DirectFrameCycle(FrameBench& bench)
        : device(bench.lavapipe.device), queue(bench.lavapipe.queue), swapchain(bench.swapchain.swapchain),
          extent(bench.swapchain.extent) {
        using Stage = vk::PipelineStageFlagBits;
        using Access = vk::AccessFlagBits;
        // Index 0 is colour and index 1 is depth, and the references, framebuffer views and clear
        // values follow the same order. Both may start from an undefined layout because both are
        // cleared on load.
        const std::array<vk::AttachmentDescription, 2> attachments = {
            vk::AttachmentDescription({}, bench.swapchain.format, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
                                      vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare,
                                      vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
                                      vk::ImageLayout::ePresentSrcKHR),
            vk::AttachmentDescription({}, kDepthFormat, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
                                      vk::AttachmentStoreOp::eDontCare, vk::AttachmentLoadOp::eDontCare,
                                      vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
                                      vk::ImageLayout::eDepthStencilAttachmentOptimal)};
        const vk::AttachmentReference colorReference(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::AttachmentReference depthReference(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colorReference, {},
                                             &depthReference, {});
        // The first dependency's source stages overlap waitStages in the fragment tests, which
        // chains the colour image's layout transition behind the acquire semaphore. The second
        // needs no destination access, since presentation waits on renderFinished.
        const std::array<vk::SubpassDependency, 2> dependencies = {
            vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0,
                                  Stage::eTransfer | Stage::eEarlyFragmentTests | Stage::eLateFragmentTests, waitStages,
                                  Access::eTransferWrite | Access::eDepthStencilAttachmentWrite,
                                  Access::eShaderRead | Access::eColorAttachmentWrite |
                                      Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite),
            vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, Stage::eColorAttachmentOutput, Stage::eBottomOfPipe,
                                  Access::eColorAttachmentWrite, {})};
        renderPass = device.createRenderPassUnique(vk::RenderPassCreateInfo({}, attachments, subpass, dependencies));
        // Framebuffer i belongs to swapchain image i, which lets runFrame index by the acquired
        // image. Three images would give six views, as each framebuffer gets its own view of the
        // one depth image.
        for (const vk::Image image : bench.swapchain.images) {
            const std::array<vk::ImageView, 2> attachmentViews = {
                *views.emplace_back(device.createImageViewUnique(vk::ImageViewCreateInfo(
                    {}, image, vk::ImageViewType::e2D, bench.swapchain.format, {},
                    vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1)))),
                *views.emplace_back(device.createImageViewUnique(vk::ImageViewCreateInfo(
                    {}, bench.depthImage, vk::ImageViewType::e2D, kDepthFormat, {},
                    vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eDepth, 0, 1, 0, 1))))};
            framebuffers.push_back(device.createFramebufferUnique(
                vk::FramebufferCreateInfo({}, *renderPass, attachmentViews, extent.width, extent.height, 1)));
        }
        imageAvailable = device.createSemaphoreUnique({});
        renderFinished = device.createSemaphoreUnique({});
        // Created signalled because the first runFrame waits before anything has been submitted;
        // an unsignalled fence would block it forever.
        inFlight = device.createFenceUnique({vk::FenceCreateFlagBits::eSignaled});
        commandPool = device.createCommandPoolUnique({vk::CommandPoolCreateFlagBits::eTransient, 0});
        clearValues[0].color = vk::ClearColorValue(std::to_array(kTestClearColor.float32));
        clearValues[1].depthStencil = vk::ClearDepthStencilValue(1.0f, 0);
    }

    void runFrame() {
        // The fence is signalled by the previous frame's last submission, which covers the earlier
        // ones too. Past this wait, that frame's commands are finished and imageAvailable can be
        // used again.
        const vk::Fence fence = *inFlight;
        static_cast<void>(device.waitForFences(1, &fence, VK_TRUE, UINT64_MAX));
        static_cast<void>(device.resetFences(1, &fence));
        const std::uint32_t image = device.acquireNextImageKHR(swapchain, UINT64_MAX, *imageAvailable, nullptr).value;
        const vk::Semaphore waitSemaphore = *imageAvailable;
        // This submission carries no commands. Its semaphore wait also holds back work submitted
        // later to the same queue, so the command buffer's own submission below needs no
        // semaphore.
        queue.submit(vk::SubmitInfo(1, &waitSemaphore, &waitStages, 0, nullptr, 0, nullptr));

        // The oldest buffers are freed here, after the fence wait, when the queue has finished
        // with them. With three framebuffers the deque grows to four, and from the fifth frame on
        // one is dropped for each one added.
        while (commandBuffers.size() > framebuffers.size()) {
            commandBuffers.pop_front();
        }
        // A new buffer is allocated for each frame, as the pool was not created with the flag that
        // allows resetting single buffers. Moving it out of the returned vector keeps it from
        // being freed with that temporary.
        commandBuffers.push_back(std::move(device.allocateCommandBuffersUnique(
            vk::CommandBufferAllocateInfo(*commandPool, vk::CommandBufferLevel::ePrimary, 1)).front()));
        const vk::CommandBuffer commandBuffer = *commandBuffers.back();
        commandBuffer.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
        // Nothing is drawn, but beginning and ending the pass still clears both attachments and
        // brings the colour image to the layout that presentation needs.
        commandBuffer.beginRenderPass(vk::RenderPassBeginInfo(*renderPass, *framebuffers[image],
                                                              vk::Rect2D({0, 0}, extent), clearValues),
                                      vk::SubpassContents::eInline);
        commandBuffer.endRenderPass();
        commandBuffer.end();
        queue.submit(vk::SubmitInfo(0, nullptr, nullptr, 1, &commandBuffer, 0, nullptr));

        const vk::Semaphore signalSemaphore = *renderFinished;
        // Again no commands: the semaphore and the fence signal once everything submitted before
        // has completed. The semaphore releases the present below, the fence the next runFrame.
        queue.submit(vk::SubmitInfo(0, nullptr, nullptr, 0, nullptr, 1, &signalSemaphore), fence);
        static_cast<void>(queue.presentKHR(vk::PresentInfoKHR(1, &signalSemaphore, 1, &swapchain, &image)));
    }
};

void BM_EmptyFrameThroughKestrel(benchmark::State& state) {
    FrameBench& bench = frameBench();
    for (auto _ : state) {
        // The X server stalls on a client that never reads its events, as the game's loop does every frame.
        glfwPollEvents();
        kstWaitForNextSwapchainImage();
        kstStartRecordingCommands();
        kstEndRecordingCommands();
        kstPresentCurrentSwapchainImage();
    }
    bench.lavapipe.device.waitIdle();
}

void BM_EmptyFrameWrittenDirectly(benchmark::State& state) {
    FrameBench& bench = frameBench();
    // Built before the loop, so creating the render pass and framebuffers is not timed. Its
    // handles are destroyed at the end of the function, after the waitIdle below.
    auto direct = std::make_unique<DirectFrameCycle>(bench);
    for (auto _ : state) {
        glfwPollEvents();
        direct->runFrame();
    }
    bench.lavapipe.device.waitIdle();
}

// Each benchmark repeats its frame until at least two seconds have been measured.
BENCHMARK(BM_EmptyFrameThroughKestrel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_EmptyFrameWrittenDirectly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
