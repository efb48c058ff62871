#pragma once
// Step 7 of the frame loop: the current game state drawn and presented as one frame.
#include "scene/render_resources.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The camera settings read at start-up.
struct FrameCamera {
    float fieldOfViewRadians = 1.0471976f;
    float aspectRatio = 1.0f;
    float nearDistance = 0.1f;
    float farDistance = 100.0f;
};

// Where a screenshot run copies its first presented frame from.
struct ScreenshotTarget {
    bool enabled = false;
    std::string baseName = "screenshot";
    std::vector<VkImage> swapchainImages;
    VkExtent2D extent{0, 0};
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkDevice device = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
};

// The swapchain after a recreation: its extent (0 x 0 while the window has no area) and its images.
struct RecreatedSwapchain {
    VkExtent2D extent{0, 0};
    std::vector<VkImage> images;
};

struct FrameRenderingSetup {
    const RenderResources* resources = nullptr;
    FrameCamera camera;
    ScreenshotTarget screenshot;
    // Makes a swapchain at the window's current size; without it (tests of the game logic) none is made.
    std::function<RecreatedSwapchain()> recreateSwapchain;
    bool cullToView = true;  // skip the tacklers, power-ups and trees wholly outside this frame's view
};

// Start-up hands the render resources, camera and screenshot target over before the first frame.
void configureFrameRendering(FrameRenderingSetup setup);
// Asks for a new swapchain before the next frame; the window's framebuffer-size callback calls it.
void requestSwapchainRecreation();
// Draws and presents one frame; returns the seconds spent waiting for the swapchain image. A swapchain that
// was asked to follow the window, or that acquire or present found out of date, is recreated first; while
// the window has no area nothing is drawn. The camera's aspect ratio and the screenshot follow the new size.
// Without a configured setup (tests of the game logic) it draws nothing and returns 0.
double renderFrame(std::int64_t elapsedMilliseconds);
// Whether a screenshot run failed to write its file; the run then ends with status 1.
bool screenshotFailed();
// Gives every tackler and power-up the block of its starting place before the first frame, so that the
// ones whose turn to be updated has not come yet are drawn where they stand rather than not at all.
void writeStartingInstanceBlocks();
