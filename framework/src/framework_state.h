#pragma once
// The framework's process-wide state: one record, defined once in framework_state.cpp.
// kstInitFramework fills it, the frame cycle and the memory functions read and update it, and
// kstDestroyFramework releases everything in it except the registries. Main thread only, no locks.
#include "framework_error.h"
#include "kestrel.h"

#include <vulkan/vulkan.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The loader does not export the debug-utils entry points, so they are loaded per instance into this table.
struct KstDebugUtilsDispatch {
    PFN_vkCreateDebugUtilsMessengerEXT vkCreateDebugUtilsMessengerEXT = nullptr;
    PFN_vkDestroyDebugUtilsMessengerEXT vkDestroyDebugUtilsMessengerEXT = nullptr;
    std::size_t getVkHeaderVersion() const { return VK_HEADER_VERSION; }
};
using KstUniqueDebugMessenger = vk::UniqueHandle<vk::DebugUtilsMessengerEXT, KstDebugUtilsDispatch>;

// The memory behind one registered buffer or image; the handle frees it on the device that allocated it.
struct KstBackingMemory {
    vk::UniqueDeviceMemory memory;
    vk::DeviceSize resourceSize = 0;  // bytes the resource was created with; copies must stay inside it
};

struct KstFrameworkState {
    // Handles given to kstInitFramework; the application owns them.
    vk::Instance instance;
    vk::SurfaceKHR surface;
    vk::PhysicalDevice physicalDevice;
    vk::Device device;
    vk::Queue queue;

    // Copy of the swapchain description.
    vk::SwapchainKHR swapchain;
    vk::Extent2D imageExtent;
    std::vector<KstSwapchainFramebufferComposition> swapchainImages;

    bool initialized = false;          // set as the last step of kstInitFramework, cleared once the device is idle
    bool hasDepthAttachment = false;   // the render pass has a depth attachment (pipelines test depth then)

    KstDebugUtilsDispatch debugUtils;  // must outlive debugMessenger, which keeps a pointer to it
    KstUniqueDebugMessenger debugMessenger;

    vk::UniqueRenderPass renderPass;

    // Per swapchain image, in acquire-index order; views and clear values in attachment order.
    std::vector<std::vector<vk::UniqueImageView>> imageViews;
    std::vector<std::vector<vk::ClearValue>> clearValues;
    std::vector<vk::UniqueFramebuffer> framebuffers;

    // Per frame in flight.
    std::array<vk::UniqueSemaphore, KST_CONCURRENT_FRAMES> imageAvailableSemaphores;
    std::array<vk::UniqueSemaphore, KST_CONCURRENT_FRAMES> renderFinishedSemaphores;
    std::array<vk::UniqueFence, KST_CONCURRENT_FRAMES> inFlightFences;

    // Per swapchain image: the frame index whose submission last presented it, or -1.
    std::vector<std::int32_t> imagesInFlight;

    std::int64_t frameCounter = -1;        // 0 in the first frame; read by the deferred pipeline destruction
    std::int32_t frameIndex = -1;          // always 0 once the first frame has started
    std::uint32_t currentImageIndex = 0;   // acquired by the last kstWaitForNextSwapchainImage
    bool imageAcquired = false;            // the last kstWaitForNextSwapchainImage acquired an image
    bool swapchainOutOfDate = false;       // acquire or present answered out-of-date or suboptimal

    // Masks of the render pass's first (external to subpass 0) dependency; the destination stages are
    // also the wait stage of the frame-start submission.
    vk::PipelineStageFlags externalSrcStageMask;
    vk::PipelineStageFlags externalDstStageMask;
    vk::AccessFlags externalSrcAccessMask;
    vk::AccessFlags externalDstAccessMask;

    vk::UniqueCommandPool commandPool;
    // Newest at the back; the back entry is the current command buffer, the oldest are freed from the front.
    std::deque<vk::UniqueCommandBuffer> commandBuffers;
    bool renderPassOpen = false;  // the current command buffer is inside the render pass

    // Registered resources and their memory; they exist before initialisation and survive teardown.
    std::unordered_map<VkBuffer, KstBackingMemory> bufferRegistry;
    std::unordered_map<VkImage, KstBackingMemory> imageRegistry;
    // Handles the destroy functions have destroyed and nothing has registered since; destroying one of them
    // again only warns, because a second vkDestroy* of the same handle would free it twice in the driver.
    std::unordered_set<VkBuffer> destroyedBuffers;
    std::unordered_set<VkImage> destroyedImages;

    // ERROR and WARNING validation messages printed by kstDebugMessengerCallback; tests expect it to stay 0.
    std::uint64_t validationProblemCount = 0;
};

// The one framework state of the process; never destroyed, so nothing calls into Vulkan at exit.
extern KstFrameworkState& kstState;

// Raises the framework error with message unless kstInitFramework has completed (and no teardown followed).
void kstRequireInitialized(const char* message = kNotInitializedMessage);
