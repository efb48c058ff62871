#pragma once
// A window, instance, surface, lavapipe device and swapchain for framework tests, under the test's private Xvfb.
// The validation layer is on; every ERROR or WARNING message printed through kstDebugMessengerCallback
// fails the test in TearDown, whether it arrives while the framework is up or outside its lifetime.
//
// A framework error calls glfwTerminate(), which closes the X connection a real swapchain still uses.
// Tests that expect a framework error therefore use TargetKind::Offscreen: plain colour images stand in
// for the swapchain's and the swapchain handle is a placeholder the framework only stores.
#include "framework_state.h"
#include "kestrel.h"
#include "support/lavapipe_device.h"

#include <gtest/gtest.h>
#include <vulkan/vulkan.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TargetKind { Swapchain, Offscreen };

struct RenderTargetOptions {
    TargetKind kind = TargetKind::Swapchain;
    vk::Extent2D extent = kTestWindowExtent;  // offscreen images only; the swapchain follows the window
    std::uint32_t offscreenImageCount = 3;
    bool withDepth = true;
};

class VulkanTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the colour targets (and the shared depth image) and fills config from them.
    void createRenderTargets(const RenderTargetOptions& options = {});
    // kstInitFramework with the fixture's handles and config.
    bool initFramework();
    // Frees a registered image whether or not the framework is up (the destroy function refuses before init).
    void releaseImage(VkImage image);

    GLFWwindow* window = nullptr;
    vk::Instance instance;
    vk::SurfaceKHR surface;
    vk::PhysicalDevice physicalDevice;
    vk::Device device;
    vk::Queue queue;
    vk::SwapchainKHR swapchain;  // null for offscreen targets
    vk::Format colorFormat = vk::Format::eB8G8R8A8Unorm;
    vk::ImageUsageFlags colorUsage;
    std::vector<VkImage> offscreenImages;
    VkImage depthImage = VK_NULL_HANDLE;
    KstSwapchainConfig config;

private:
    std::optional<LavapipeDevice> lavapipe_;
};
