#pragma once
// The swapchain following the window: a new swapchain, depth image and framebuffers at the surface's size.
#include "app/vulkan_bootstrap.h"

struct GLFWwindow;

// Replaces swapchain, depth image and the framework's framebuffers with ones at the surface's current extent,
// destroying the old ones once every submitted frame has finished, and logs the new size; keeps them when
// the extent is unchanged and the driver did not find the swapchain out of date. Returns that extent; 0 x 0, with nothing changed,
// while the window has no area (minimised).
VkExtent2D recreateSwapchain(VulkanContext& context, GLFWwindow* window, bool depthTest);
// The replacement itself, at extent (not 0 x 0) on a surface with these capabilities, whatever the current size.
void replaceSwapchain(VulkanContext& context, const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D extent,
                      bool depthTest);
