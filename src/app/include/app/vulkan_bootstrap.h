#pragma once
// The Vulkan device bootstrap for the one window: instance, surface, device, queue, swapchain, depth image.
// Every stage logs one line under Main when it succeeds and is a fatal error when its handle is missing.
// The choices are pure functions over plain data, so that made-up device lists can test them; the
// Vulkan shell around them only gathers that data.
#include <kestrel.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GLFWwindow;

// Everything the bootstrap made; the run owns it until the shutdown destroys it.
struct VulkanContext {
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    uint32_t queueFamilyIndex = 0;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkSurfaceFormatKHR surfaceFormat = {};
    VkImageUsageFlags swapchainUsage = 0;
    VkExtent2D swapchainExtent = {0, 0};
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    std::vector<VkImage> swapchainImages;
    VkImage depthImage = VK_NULL_HANDLE;
};

inline constexpr VkFormat kDepthImageFormat = VK_FORMAT_D32_SFLOAT;

// ---------------------------------------------------------------------------------------------
// Pure choices over plain data
// ---------------------------------------------------------------------------------------------

struct QueueFamilyInfo {
    VkQueueFlags flags = 0;
    bool canPresent = false;  // to the window's surface
};

struct PhysicalDeviceInfo {
    bool fillModeNonSolid = false;
    std::vector<QueueFamilyInfo> queueFamilies;
};

// The lowest family with graphics and present support, or std::nullopt.
std::optional<uint32_t> chooseQueueFamily(const std::vector<QueueFamilyInfo>& families);
// The first device with fillModeNonSolid and a presenting graphics family, or std::nullopt; type plays no part.
std::optional<size_t> choosePhysicalDevice(const std::vector<PhysicalDeviceInfo>& devices);
// The first B8G8R8A8_SRGB or R8G8B8A8_SRGB entry in sRGB-nonlinear space, else the first entry; formats not empty.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// Colour attachment, plus transfer source when supported (the screenshot copies from the swapchain).
VkImageUsageFlags chooseSwapchainUsage(VkImageUsageFlags supportedUsage);
// Appends name to list when reportedNames holds exactly that name; returns whether it did.
bool addNameIfReported(const char* name, const std::vector<std::string>& reportedNames,
                       std::vector<const char*>& list);
// Whether the list holds the name.
bool containsName(const std::vector<const char*>& list, const std::string& name);
// The device extensions asked for, in this order; each is enabled only when the device reports it.
inline constexpr std::array<const char*, 3> kDeviceExtensions = {"VK_KHR_swapchain", "VK_KHR_synchronization2",
                                                                  "VK_KHR_create_renderpass2"};
// Sets synchronization2Enabled exactly when the enabled device extensions hold VK_KHR_synchronization2.
void enableSynchronization2IfListed(const std::vector<const char*>& deviceExtensions);
// Sets cmdPipelineBarrier2 to the device's entry point; a null entry point turns synchronization2 off.
void useCmdPipelineBarrier2(PFN_vkCmdPipelineBarrier2KHR entryPoint);
// The framework's configuration: each swapchain image as colour attachment, the depth image only when depthTest.
KstSwapchainConfig makeSwapchainConfig(const VulkanContext& context, bool depthTest);

// ---------------------------------------------------------------------------------------------
// The Vulkan shell
// ---------------------------------------------------------------------------------------------

// Appends name when the loader reports that instance extension; a failed enumeration logs and appends nothing.
void addInstanceExtensionIfSupported(const char* name, std::vector<const char*>& list);
// The same for instance layers.
void addInstanceLayerIfSupported(const char* name, std::vector<const char*>& list);
// The same for the extensions of the physical device.
void addDeviceExtensionIfSupported(const char* name, VkPhysicalDevice physicalDevice, std::vector<const char*>& list);
// The features and queue families of the device, with present support for the surface.
PhysicalDeviceInfo describePhysicalDevice(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);
// The index of the first qualifying device; fatal when none qualifies.
size_t selectPhysicalDevice(const std::vector<VkPhysicalDevice>& devices, VkSurfaceKHR surface);
// The lowest graphics-and-present family; fatal when there is none.
uint32_t selectQueueFamily(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);
// The chosen surface format; fatal when the surface reports none.
VkSurfaceFormatKHR selectSurfaceFormat(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);
// The surface capabilities; a failed query logs its ERROR line and returns the record zeroed.
VkSurfaceCapabilitiesKHR querySurfaceCapabilities(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);

// Stage 7: brings Vulkan up for the window with a width x height swapchain and depth image; sets the
// synchronization2 state. Every missing handle is a fatal error; nothing made so far is destroyed then.
VulkanContext bootstrapVulkan(GLFWwindow* window, uint32_t width, uint32_t height);
// Shutdown stage 4: destroys the depth image through the framework, which must still be initialised.
void destroyDepthImage(VulkanContext& context);
// Shutdown stage 13: destroys swapchain, device, surface and instance, in that order, after the framework.
void destroyVulkanContext(VulkanContext& context);
