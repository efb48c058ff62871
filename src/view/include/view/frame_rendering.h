#pragma once
// Step 7 of the frame loop: the current game state drawn and presented as one frame.
#include "game/game_objects.h"
#include "scene/object_uniforms.h"
#include "scene/render_resources.h"
#include "scene/view_frustum.h"
#include "view/banners.h"
#include "view/drawn_state.h"
#include "view/scene_drawables.h"

#include <vulkan/vulkan.h>

#include <glm/mat4x4.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// What the frame rendering draws with; the run owns all of it for as long as frames are drawn.
struct FrameRenderingSetup {
    const RenderResources* resources = nullptr;
    const SceneDrawables* scene = nullptr;
    BannerResources* banners = nullptr;  // the banners keep each frame's text meshes until the GPU is done
    FrameCamera camera;
    ScreenshotTarget screenshot;
    bool cullToView = true;  // skip the tacklers, power-ups and trees wholly outside this frame's view
    OverlayScale overlay;    // the banners and the HUD fitted to the swapchain's shape
};

struct FrameRenderer {
    FrameRenderingSetup setup;  // without resources (tests of the game logic) nothing is drawn
    bool screenshotFailed = false;  // a screenshot run that failed to write its file ends with status 1
    // The next frame drawn is also saved as a PNG in the player's screenshot folder; set by the loop, cleared
    // by the frame that saves it.
    bool savePicture = false;
    // The working block: each object's fields are written into it and the whole block copied to its buffer.
    ObjectUniforms frameUniforms{};
    // This frame's view when draws outside it are skipped, and for each tackler and power-up whether the
    // block last written (with that frame's camera) puts it wholly outside; false until the first write.
    std::optional<ViewFrustum> view;
    std::array<bool, kTacklerCount> tacklerOutsideView{};
    std::array<bool, kPowerUpCount> powerUpOutsideView{};
    // The detail level each tackler and power-up is drawn at, chosen with the block last written.
    std::array<std::size_t, kTacklerCount> tacklerLevel{};
    std::array<std::size_t, kPowerUpCount> powerUpLevel{};
    glm::mat4 projection{1.0f};  // this frame's projection, which the trees' levels are chosen with
};

// Draws and presents one frame of state into the current swapchain, saving it as asked (a screenshot run's PPM,
// a player's PNG, whose path is logged); returns the seconds spent waiting for the swapchain image. A
// swapchain that acquire finds out of date draws nothing (the loop recreates it before the next frame).
// Without resources (tests of the game logic) it draws nothing and returns 0.
double renderFrame(FrameRenderer& renderer, const DrawnState& state, std::int64_t elapsedMilliseconds);
// The camera's aspect ratio, the overlay's scale and the screenshot target follow a new swapchain of this extent
// and images.
void followSwapchain(FrameRenderingSetup& setup, VkExtent2D extent, std::vector<VkImage> images);
// Gives every tackler and power-up the block of its starting place before the first frame, so that the
// ones whose turn to be updated has not come yet are drawn where they stand rather than not at all.
void writeStartingInstanceBlocks(FrameRenderer& renderer, const DrawnState& state,
                                 std::chrono::steady_clock::time_point startTime);
