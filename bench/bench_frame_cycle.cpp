// The cost of one empty 800x800 frame through Kestrel's frame cycle (wait, start, end, present), against the
// same submissions written directly against Vulkan. Needs a display (tools/run_benchmarks.sh provides Xvfb).
// The validation layer is off here, so the figures are the framework's own cost.
#include "kestrel.h"

#define GLFW_INCLUDE_VULKAN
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

constexpr std::uint32_t kSize = 800;
constexpr vk::Format kDepthFormat = vk::Format::eD32Sfloat;

// One window, device and swapchain shared by both benchmarks; Kestrel is initialised on it once.
struct FrameBench {
    GLFWwindow* window = nullptr;
    vk::Instance instance;
    vk::SurfaceKHR surface;
    vk::PhysicalDevice physicalDevice;
    vk::Device device;
    vk::Queue queue;
    vk::SwapchainKHR swapchain;
    vk::Format colorFormat = vk::Format::eB8G8R8A8Unorm;
    std::vector<vk::Image> images;
    VkImage depthImage = VK_NULL_HANDLE;
    KstSwapchainConfig config;

    FrameBench() {
        if (glfwInit() != GLFW_TRUE) {
            throw std::runtime_error("GLFW could not start (is DISPLAY set?)");
        }
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        window = glfwCreateWindow(kSize, kSize, "Kestrel frame benchmark", nullptr, nullptr);
        std::uint32_t count = 0;
        const char** glfwExtensions = glfwGetRequiredInstanceExtensions(&count);
        std::vector<const char*> extensions(glfwExtensions, glfwExtensions + count);
        const char* const* frameworkExtensions = kstGetRequiredInstanceExtensions(&count);
        extensions.insert(extensions.end(), frameworkExtensions, frameworkExtensions + count);
        const vk::ApplicationInfo applicationInfo("Kestrel frame benchmark", 1, "Kestrel", 1, VK_API_VERSION_1_1);
        instance = vk::createInstance(vk::InstanceCreateInfo({}, &applicationInfo, {}, extensions));
        VkSurfaceKHR rawSurface = VK_NULL_HANDLE;
        if (glfwCreateWindowSurface(instance, window, nullptr, &rawSurface) != VK_SUCCESS) {
            throw std::runtime_error("no window surface");
        }
        surface = rawSurface;
        physicalDevice = instance.enumeratePhysicalDevices().at(0);
        const float priority = 1.0f;
        const vk::DeviceQueueCreateInfo queueInfo({}, 0, 1, &priority);
        const std::array<const char*, 1> deviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
        device = physicalDevice.createDevice(vk::DeviceCreateInfo({}, queueInfo, {}, deviceExtensions));
        queue = device.getQueue(0, 0);

        const vk::SurfaceCapabilitiesKHR capabilities = physicalDevice.getSurfaceCapabilitiesKHR(surface);
        swapchain = device.createSwapchainKHR(vk::SwapchainCreateInfoKHR(
            {}, surface, capabilities.minImageCount, colorFormat, vk::ColorSpaceKHR::eSrgbNonlinear, {kSize, kSize}, 1,
            vk::ImageUsageFlagBits::eColorAttachment, vk::SharingMode::eExclusive, {}, capabilities.currentTransform,
            vk::CompositeAlphaFlagBitsKHR::eOpaque, vk::PresentModeKHR::eFifo, VK_TRUE));
        images = device.getSwapchainImagesKHR(swapchain);
        depthImage = kstCreateDeviceLocalImageWithBackingMemory(physicalDevice, device, kSize, kSize,
                                                                static_cast<VkFormat>(kDepthFormat),
                                                                VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
        config.swapchainHandle = swapchain;
        config.imageExtent = {kSize, kSize};
        for (const vk::Image image : images) {
            KstSwapchainFramebufferComposition composition;
            VkClearValue color{};
            color.color = {{0.14f, 0.4f, 0.37f, 1.0f}};
            VkClearValue depth{};
            depth.depthStencil = {1.0f, 0};
            composition.colorAttachmentImageDetails = {image, static_cast<VkFormat>(colorFormat),
                                                       VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, color};
            composition.depthAttachmentImageDetails = {depthImage, static_cast<VkFormat>(kDepthFormat),
                                                       VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, depth};
            config.swapchainImages.push_back(composition);
        }
        kstInitFramework(instance, surface, physicalDevice, device, queue, 0, config);
    }

    ~FrameBench() {
        device.waitIdle();
        kstDestroyImageAndItsBackingMemory(depthImage);
        kstDestroyFramework();
        device.destroySwapchainKHR(swapchain);
        device.destroy();
        instance.destroySurfaceKHR(surface);
        instance.destroy();
        glfwDestroyWindow(window);
        glfwTerminate();
    }
};

FrameBench& frameBench() {
    static FrameBench bench;
    return bench;
}

// The same render pass, framebuffers, synchronisation and command-buffer handling as Kestrel's, written out.
struct DirectFrameCycle {
    vk::Device device;
    vk::Queue queue;
    vk::SwapchainKHR swapchain;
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

    explicit DirectFrameCycle(FrameBench& bench) : device(bench.device), queue(bench.queue), swapchain(bench.swapchain) {
        using Stage = vk::PipelineStageFlagBits;
        using Access = vk::AccessFlagBits;
        const std::array<vk::AttachmentDescription, 2> attachments = {
            vk::AttachmentDescription({}, bench.colorFormat, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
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
        const std::array<vk::SubpassDependency, 2> dependencies = {
            vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0,
                                  Stage::eTransfer | Stage::eEarlyFragmentTests | Stage::eLateFragmentTests, waitStages,
                                  Access::eTransferWrite | Access::eDepthStencilAttachmentWrite,
                                  Access::eShaderRead | Access::eColorAttachmentWrite |
                                      Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite),
            vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, Stage::eColorAttachmentOutput, Stage::eBottomOfPipe,
                                  Access::eColorAttachmentWrite, {})};
        renderPass = device.createRenderPassUnique(vk::RenderPassCreateInfo({}, attachments, subpass, dependencies));
        for (const vk::Image image : bench.images) {
            const std::array<vk::ImageView, 2> attachmentViews = {
                *views.emplace_back(device.createImageViewUnique(vk::ImageViewCreateInfo(
                    {}, image, vk::ImageViewType::e2D, bench.colorFormat, {},
                    vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1)))),
                *views.emplace_back(device.createImageViewUnique(vk::ImageViewCreateInfo(
                    {}, bench.depthImage, vk::ImageViewType::e2D, kDepthFormat, {},
                    vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eDepth, 0, 1, 0, 1))))};
            framebuffers.push_back(device.createFramebufferUnique(
                vk::FramebufferCreateInfo({}, *renderPass, attachmentViews, kSize, kSize, 1)));
        }
        imageAvailable = device.createSemaphoreUnique({});
        renderFinished = device.createSemaphoreUnique({});
        inFlight = device.createFenceUnique({vk::FenceCreateFlagBits::eSignaled});
        commandPool = device.createCommandPoolUnique({vk::CommandPoolCreateFlagBits::eTransient, 0});
        clearValues[0].color = vk::ClearColorValue(std::array<float, 4>{0.14f, 0.4f, 0.37f, 1.0f});
        clearValues[1].depthStencil = vk::ClearDepthStencilValue(1.0f, 0);
    }

    void runFrame() {
        const vk::Fence fence = *inFlight;
        static_cast<void>(device.waitForFences(1, &fence, VK_TRUE, UINT64_MAX));
        static_cast<void>(device.resetFences(1, &fence));
        const std::uint32_t image = device.acquireNextImageKHR(swapchain, UINT64_MAX, *imageAvailable, nullptr).value;
        const vk::Semaphore waitSemaphore = *imageAvailable;
        queue.submit(vk::SubmitInfo(1, &waitSemaphore, &waitStages, 0, nullptr, 0, nullptr));

        while (commandBuffers.size() > framebuffers.size()) {
            commandBuffers.pop_front();
        }
        commandBuffers.push_back(std::move(device.allocateCommandBuffersUnique(
            vk::CommandBufferAllocateInfo(*commandPool, vk::CommandBufferLevel::ePrimary, 1)).front()));
        const vk::CommandBuffer commandBuffer = *commandBuffers.back();
        commandBuffer.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
        commandBuffer.beginRenderPass(vk::RenderPassBeginInfo(*renderPass, *framebuffers[image],
                                                              vk::Rect2D({0, 0}, {kSize, kSize}), clearValues),
                                      vk::SubpassContents::eInline);
        commandBuffer.endRenderPass();
        commandBuffer.end();
        queue.submit(vk::SubmitInfo(0, nullptr, nullptr, 1, &commandBuffer, 0, nullptr));

        const vk::Semaphore signalSemaphore = *renderFinished;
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
    bench.device.waitIdle();
}

void BM_EmptyFrameWrittenDirectly(benchmark::State& state) {
    FrameBench& bench = frameBench();
    auto direct = std::make_unique<DirectFrameCycle>(bench);
    for (auto _ : state) {
        glfwPollEvents();
        direct->runFrame();
    }
    bench.device.waitIdle();
}

BENCHMARK(BM_EmptyFrameThroughKestrel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_EmptyFrameWrittenDirectly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
