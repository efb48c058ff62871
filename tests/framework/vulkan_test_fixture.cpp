/*
 * Gives each test its own lavapipe device with validation on, builds the render targets the test
 * asks for and takes everything down again. SetUp must come first, since createRenderTargets works
 * on its handles, and initFramework passes on the config that createRenderTargets filled. The
 * fixture and the framework share the global kstState: its registries tell TearDown what is still
 * alive, and its problem count is judged at the very end.
 */
#include "vulkan_test_fixture.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <cstring>
#include <iostream>

namespace {

// The framework's messenger reports while it exists; this one covers the time before and after it.
VKAPI_ATTR VkBool32 VKAPI_CALL forwardOutsideFramework(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                       VkDebugUtilsMessageTypeFlagsEXT types,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                       void* userData) {
    // Both messengers hear a message while the framework's exists, so passing it on here would
    // report it twice. VK_FALSE lets the Vulkan call that raised it go on.
    if (kstState.debugMessenger) {
        return VK_FALSE;
    }
    return kstDebugMessengerCallback(severity, types, callbackData, userData);
}

}  // namespace

void VulkanTest::SetUp() {
    // The count is global and outlives a test, so it is zeroed before the device is made; problems
    // raised during creation then count for this test.
    kstState.validationProblemCount = 0;
    LavapipeOptions options;
    options.withValidation = true;
    options.messengerCallback = &forwardOutsideFramework;
    // A failed assertion returns from SetUp here, which leaves device null, and TearDown then
    // skips its device part.
    ASSERT_NO_THROW(lavapipe_.emplace(options));
    window = lavapipe_->window;
    instance = lavapipe_->instance;
    surface = lavapipe_->surface;
    physicalDevice = lavapipe_->physicalDevice;
    device = lavapipe_->device;
    queue = lavapipe_->queue;
}

void VulkanTest::createRenderTargets(const RenderTargetOptions& options) {
    std::vector<VkImage> colorImages;
    vk::Extent2D extent = options.extent;
    if (options.kind == TargetKind::Swapchain) {
        const SwapchainImages created = createSwapchain(*lavapipe_);
        swapchain = created.swapchain;
        colorFormat = created.format;
        colorUsage = created.usage;
        // The swapchain decides the size; the depth image below has to match it, so options.extent
        // gives way.
        extent = created.extent;
        colorImages = created.images;
    } else {
        colorFormat = vk::Format::eB8G8R8A8Unorm;
        colorUsage = vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc;
        for (std::uint32_t i = 0; i < options.offscreenImageCount; ++i) {
            offscreenImages.push_back(kstCreateDeviceLocalImageWithBackingMemory(
                physicalDevice, device, extent.width, extent.height, static_cast<VkFormat>(colorFormat),
                static_cast<VkImageUsageFlags>(colorUsage)));
        }
        // offscreenImages keeps the handles for TearDown to free. Swapchain images stay out of it
        // because they belong to the swapchain and must not be destroyed one by one.
        colorImages = offscreenImages;
    }
    if (options.withDepth) {
        depthImage = kstCreateDeviceLocalImageWithBackingMemory(physicalDevice, device, extent.width, extent.height,
                                                                VK_FORMAT_D32_SFLOAT,
                                                                VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
    }
    config = swapchainConfigFor(colorImages, colorFormat, colorUsage, extent, depthImage);
    // Offscreen targets are never presented to: the framework only stores the swapchain handle until a frame is.
    config.swapchainHandle = options.kind == TargetKind::Swapchain
                                 ? static_cast<VkSwapchainKHR>(swapchain)
                                 : reinterpret_cast<VkSwapchainKHR>(std::uintptr_t{0x5ca1ab1e});
}

bool VulkanTest::initFramework() { return kstInitFramework(instance, surface, physicalDevice, device, queue, 0, config); }

void VulkanTest::releaseImage(VkImage image) {
    if (image == VK_NULL_HANDLE) {
        return;
    }
    if (kstState.initialized) {
        kstDestroyImageAndItsBackingMemory(image);
    } else {
        kstState.imageRegistry.erase(image);
        device.destroyImage(image);
    }
}

void VulkanTest::TearDown() {
    if (device) {
        device.waitIdle();
        // A test that stopped early may have left registered buffers; they must go before their device does.
        for (auto entry = kstState.bufferRegistry.begin(); entry != kstState.bufferRegistry.end();) {
            // The registry is global, so entries that belong to another device are left alone. The
            // handle is read from the entry before erase invalidates it.
            if (entry->second.memory.getOwner() == device) {
                device.destroyBuffer(entry->first);
                entry = kstState.bufferRegistry.erase(entry);
            } else {
                ++entry;
            }
        }
        for (const VkImage image : offscreenImages) {
            releaseImage(image);
        }
        releaseImage(depthImage);
        if (kstState.device == device) {
            kstDestroyFramework();
        }
        // Runs once the framework is gone, for images of this device that are still registered
        // then.
        for (auto entry = kstState.imageRegistry.begin(); entry != kstState.imageRegistry.end();) {
            if (entry->second.memory.getOwner() == device) {
                device.destroyImage(entry->first);
                entry = kstState.imageRegistry.erase(entry);
            } else {
                ++entry;
            }
        }
        if (swapchain) {
            device.destroySwapchainKHR(swapchain);
        }
    }
    lavapipe_.reset();
    // The framework would otherwise keep handles of objects that no longer exist.
    kstState.instance = nullptr;
    kstState.surface = nullptr;
    kstState.physicalDevice = nullptr;
    kstState.device = nullptr;
    kstState.queue = nullptr;
    kstState.swapchain = nullptr;
    // Checked after lavapipe_.reset() so that messages raised while the device is destroyed count
    // too.
    EXPECT_EQ(kstState.validationProblemCount, 0u) << "the validation layer reported problems (see the output)";
}
