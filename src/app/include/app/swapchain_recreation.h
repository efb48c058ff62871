#pragma once
// The swapchain following the window: a new swapchain, depth image and framebuffers at the surface's size.
#include "app/vulkan_bootstrap.h"

struct GLFWwindow;

// The surface's capabilities and the extent a swapchain made now would get; 0 x 0 while the window has no
// area (minimised). A surface that can no longer be drawn to is fatal.
struct SurfaceSize {
    VkSurfaceCapabilitiesKHR capabilities{};
    VkExtent2D extent{0, 0};
};
SurfaceSize querySurfaceSize(const VulkanContext& context, GLFWwindow* window);
// Replaces swapchain, depth image and the framework's framebuffers with ones at extent (not 0 x 0) on a surface
// with these capabilities, destroying the old ones once every submitted frame has finished, and logs the new size.
void replaceSwapchain(VulkanContext& context, const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D extent,
                      bool depthTest);
