#pragma once
// What a frame does with the swapchain before drawing: a pure choice over what the window and the driver
// reported, so that every case can be tested without a window.
#include <vulkan/vulkan.h>

enum class SwapchainStep { Draw, Recreate, Skip };

// Draw when nothing asks for a new swapchain. Otherwise skip the frame while the surface has no area (the
// request stays pending), draw on when a resize reports the extent the swapchain already has and the driver
// does not find it out of date, and recreate in every other case. surfaceExtent is only read when asked.
SwapchainStep chooseSwapchainStep(bool recreationRequested, bool outOfDate, VkExtent2D surfaceExtent,
                                  VkExtent2D currentExtent);
