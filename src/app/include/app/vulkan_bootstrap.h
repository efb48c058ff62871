#pragma once
// The Vulkan device bootstrap for the one window: instance, surface, device, queue, swapchain, depth image.
// Every stage logs one line under Main when it succeeds and is a fatal error when its handle is missing.
// The choices are pure functions over plain data, so that made-up device lists can test them; the
// Vulkan shell around them only gathers that data.
#include "app/settings.h"

#include <kestrel.h>
#include <mxt.h>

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
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;  // the first of kDepthImageFormats the device supports
};

// Depth formats, best first; every Vulkan device supports the last one as a depth attachment.
inline constexpr std::array<VkFormat, 3> kDepthImageFormats = {VK_FORMAT_D32_SFLOAT, VK_FORMAT_X8_D24_UNORM_PACK32,
                                                               VK_FORMAT_D16_UNORM};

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
// The surface's current extent, or, on a surface that leaves the size to the swapchain, the requested one
// clamped to the surface's limits.
VkExtent2D chooseSwapchainExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D requestedExtent);
// The message, naming the window settings file settingsPath, for a window size beyond the device's largest
// image, or std::nullopt when it fits.
std::optional<std::string> windowSizeProblem(uint32_t width, uint32_t height, uint32_t maxImageDimension,
                                             const std::string& settingsPath);
// What a player needs to tell a CPU renderer or an old driver from a real GPU.
struct GpuIdentity {
    std::string deviceName;
    VkPhysicalDeviceType deviceType = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    uint32_t apiVersion = 0;
    std::optional<std::string> driverName;  // with driverInfo, when the device reports VK_KHR_driver_properties
    std::string driverInfo;
    uint32_t driverVersion = 0;  // the vendor's own packing, shown only when the driver does not name itself
};
// One line naming the device, its type, its Vulkan version and its driver.
std::string gpuDescription(const GpuIdentity& gpu);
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
// The name, type and driver of the device, from its properties (and driver properties when it reports them).
GpuIdentity queryGpuIdentity(VkPhysicalDevice physicalDevice);
// The index of the first qualifying device; fatal when none qualifies.
size_t selectPhysicalDevice(const std::vector<VkPhysicalDevice>& devices, VkSurfaceKHR surface);
// The lowest graphics-and-present family; fatal when there is none.
uint32_t selectQueueFamily(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);
// The chosen surface format; fatal when the surface reports none.
VkSurfaceFormatKHR selectSurfaceFormat(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);
// The surface capabilities; a failed query logs its ERROR line and returns the record zeroed.
VkSurfaceCapabilitiesKHR querySurfaceCapabilities(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface);

// A swapchain at the surface's extent (requestedExtent where the surface leaves it open), replacing
// oldSwapchain when set, which the caller destroys; sets the context's swapchain, extent and images (and
// the usage for the first one). Fatal when no swapchain is made.
void createSwapchain(VulkanContext& context, VkExtent2D requestedExtent, VkSwapchainKHR oldSwapchain);
// The same with the surface capabilities already queried.
void createSwapchain(VulkanContext& context, const VkSurfaceCapabilitiesKHR& capabilities,
                     VkExtent2D requestedExtent, VkSwapchainKHR oldSwapchain);
// The one depth image of width x height, shared by every framebuffer; sets depthImage, and depthFormat to the
// first depth format formats supports as an attachment unless one was chosen before (the render pass keeps
// it). Works before the framework is initialised; the caller destroys any previous depth image.
void createDepthImage(VulkanContext& context, uint32_t width, uint32_t height, const MxtFormatPropertiesQuery& formats);

// Stage 7: brings Vulkan up for the window, asking for a width x height swapchain with its depth image; sets
// the synchronization2 state. A size beyond the device's images is fatal before anything is made from it.
// Every missing handle is a fatal error; nothing made so far is destroyed then.
// The format choices ask the device, but treat the unsupportedFormats as missing; a size error names
// windowSettingsPath, the file the size came from.
VulkanContext bootstrapVulkan(GLFWwindow* window, uint32_t width, uint32_t height,
                              const std::vector<VkFormat>& unsupportedFormats = {},
                              const std::string& windowSettingsPath = kWindowSettingsPath);
// Shutdown stage 4: destroys the depth image through the framework, which must still be initialised.
void destroyDepthImage(VulkanContext& context);
// Shutdown stage 13: destroys swapchain, device, surface and instance, in that order, after the framework.
void destroyVulkanContext(VulkanContext& context);
