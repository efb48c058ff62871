/*
 * Brings Vulkan up for one window and tears it down again, keeping the handles it makes in a
 * VulkanContext. bootstrapVulkan runs the steps in order, each reading what earlier ones stored:
 * instance, surface, physical device, queue family, device and queue, surface format, swapchain,
 * depth image. The choose functions are pure decisions on plain data, while the select, query and
 * describe functions fetch that data from Vulkan and stop with FATAL where a choice has to exist.
 * Whether synchronization2 is in use is kept outside the context, in synchronization2Enabled and
 * cmdPipelineBarrier2. The swapchain and depth image can be made anew later with the same
 * functions, and the caller then destroys the old ones.
 */
#include "app/vulkan_bootstrap.h"

#include "app/settings.h"
#include "core/log.h"

#include <mxt.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// The standard version packing, cut to 32 bits: a major version of 2023 does not fit its 10 bits.
constexpr uint32_t packVersion(uint64_t major, uint64_t minor, uint64_t patch) {
    // The shifts run in 64 bits and the cast drops what lies above bit 31. 2023 << 22 is
    // 0x1F9C00000; adding 9 << 12 and 19 gives 0x1F9C09013, which is cut to 0xF9C09013. The top
    // ten bits then hold 999, that is 2023 - 1024.
    return static_cast<uint32_t>((major << 22) | (minor << 12) | patch);
}
static_assert(packVersion(2023, 9, 19) == 0xF9C09013u);
static_assert(packVersion(2023, 9, 1) == 0xF9C09001u);

// Turns either VkExtensionProperties or VkLayerProperties into a list of names. The field is
// picked at compile time by whether the entry has an extensionName, so a type with neither field
// does not compile. The names are copied into strings and so stay valid after the property list is
// gone.
template <typename Properties>
std::vector<std::string> namesOf(const std::vector<Properties>& properties) {
    std::vector<std::string> names;
    for (const Properties& entry : properties) {
        if constexpr (requires { entry.extensionName; }) {
            names.emplace_back(entry.extensionName);
        } else {
            names.emplace_back(entry.layerName);
        }
    }
    return names;
}

// Runs a two-call Vulkan enumeration (count, then entries); a failed call logs and gives an empty list.
template <typename Entry, typename Enumerate>
std::vector<Entry> enumerate(Enumerate enumerateInto) {
    uint32_t count = 0;
    VkResult result = enumerateInto(&count, static_cast<Entry*>(nullptr));
    std::vector<Entry> entries;
    // Codes from zero up count as success, which includes VK_INCOMPLETE. With a count of zero the
    // second call is skipped and the list stays empty.
    if (result >= 0 && count > 0) {
        entries.resize(count);
        result = enumerateInto(&count, entries.data());
        // The second call writes back how many entries it filled in. If that is fewer than the
        // first call promised, this cuts off the blank entries at the end.
        entries.resize(count);
    }
    if (result < 0) {
        checkVulkanResult(result, kSourceMain, __LINE__);
        return {};
    }
    return entries;
}

// Collects the extensions GLFW and the framework ask for, keeps those the system reports, and
// creates the instance from them. An extension that is not reported is left out without stopping
// here, so its absence shows up in a later step, such as the surface creation.
VkInstance createInstance() {
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "MXT_VK_Solution";
    application.applicationVersion = packVersion(2023, 9, 19);
    application.pEngineName = "MXT_VK_Library";
    application.engineVersion = packVersion(2023, 9, 1);
    // Version 1.1 makes vkGetPhysicalDeviceProperties2 a core function, which queryGpuIdentity
    // calls without an extension suffix.
    application.apiVersion = VK_API_VERSION_1_1;

    std::vector<const char*> extensions;
    uint32_t glfwCount = 0;
    // On failure GLFW returns null with a count of zero, so the loop below does not touch the
    // array.
    const char** glfwExtensions = glfwGetRequiredInstanceExtensions(&glfwCount);
    for (uint32_t i = 0; i < glfwCount; ++i) {
        addInstanceExtensionIfSupported(glfwExtensions[i], extensions);
    }
    uint32_t kstCount = 0;
    const char* const* kstExtensions = kstGetRequiredInstanceExtensions(&kstCount);
    for (uint32_t i = 0; i < kstCount; ++i) {
        addInstanceExtensionIfSupported(kstExtensions[i], extensions);
    }
    std::vector<const char*> layers;
    // Validation is optional: without the layer the list stays empty and the instance is created
    // all the same.
    addInstanceLayerIfSupported(kValidationLayer, layers);

    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // The handle starts as null so that the test after the call also catches a creation that
    // reported no error but assigned nothing. The surface, device, queue and swapchain are checked
    // the same way.
    VkInstance instance = VK_NULL_HANDLE;
    checkVulkanResult(vkCreateInstance(&info, nullptr, &instance), kSourceMain, __LINE__);
    if (instance == VK_NULL_HANDLE) {
        FATAL(kSourceMain, "No VkInstance created or handle not assigned.");
    }
    LOG_INFO(kSourceMain, "VkInstance created");
    return instance;
}

// The surface belongs to the instance and must be destroyed before it. It has to exist before a
// physical device is picked, because presentation support is asked for per surface.
VkSurfaceKHR createSurface(VkInstance instance, GLFWwindow* window) {
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    checkVulkanResult(glfwCreateWindowSurface(instance, window, nullptr, &surface), kSourceMain, __LINE__);
    if (surface == VK_NULL_HANDLE) {
        FATAL(kSourceMain, "No VkSurfaceKHR created or handle not assigned.");
    }
    LOG_INFO(kSourceMain, "VKSurface created");
    return surface;
}

// Lists the devices, lets selectPhysicalDevice choose an index into that list, and logs the
// description of the winner. Having no devices at all is reported apart from having none that
// suits, so the log tells the two cases apart.
VkPhysicalDevice pickPhysicalDevice(VkInstance instance, VkSurfaceKHR surface) {
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    if (count == 0) {
        FATAL(kSourceMain, "Vulkan does not recognize any physical devices.");
    }
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    // The second call may return fewer devices than were counted; the cut keeps null handles out
    // of the selection.
    devices.resize(count);
    const size_t index = selectPhysicalDevice(devices, surface);
    if (index >= devices.size() || devices[index] == VK_NULL_HANDLE) {
        FATAL(kSourceMain, "No VkPhysicalDevice selected or handle not assigned.");
    }
    LOG_INFO(kSourceMain, "Physical Device selected");
    LOG_INFO(kSourceMain, gpuDescription(queryGpuIdentity(devices[index])));
    return devices[index];
}

// Needs physicalDevice and queueFamilyIndex to be set in the context, and fills in device and
// queue. The order inside matters: the extension list decides the synchronization2 flag, the flag
// decides which features are requested, and the entry point can be looked up only once the device
// exists.
void createDeviceAndQueue(VulkanContext& context) {
    std::vector<const char*> extensions;
    for (const char* name : kDeviceExtensions) {
        addDeviceExtensionIfSupported(name, context.physicalDevice, extensions);
    }
    enableSynchronization2IfListed(extensions);

    VkPhysicalDeviceSynchronization2FeaturesKHR synchronization2{};
    synchronization2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SYNCHRONIZATION_2_FEATURES_KHR;
    synchronization2.synchronization2 = VK_TRUE;

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = context.queueFamilyIndex;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkPhysicalDeviceFeatures features{};
    // Creating a device fails if it is asked for a feature it lacks. choosePhysicalDevice accepts
    // only devices that report fillModeNonSolid, so it can be requested here without another test.
    features.fillModeNonSolid = VK_TRUE;

    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    // The feature structure goes into the chain only when its extension is in the enabled list,
    // since a device without the extension need not know the structure.
    info.pNext = synchronization2Enabled ? &synchronization2 : nullptr;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queueInfo;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.pEnabledFeatures = &features;
    checkVulkanResult(vkCreateDevice(context.physicalDevice, &info, nullptr, &context.device), kSourceMain,
                      __LINE__);
    if (context.device == VK_NULL_HANDLE) {
        FATAL(kSourceMain, "No VkDevice created or handle not assigned.");
    }
    if (synchronization2Enabled) {
        // A null entry point turns the flag off again in useCmdPipelineBarrier2, even though the
        // device was created with the feature.
        useCmdPipelineBarrier2(reinterpret_cast<PFN_vkCmdPipelineBarrier2KHR>(
            vkGetDeviceProcAddr(context.device, "vkCmdPipelineBarrier2KHR")));
    }
    // Queue index 0 is the one queue requested above in queueInfo.
    vkGetDeviceQueue(context.device, context.queueFamilyIndex, 0, &context.queue);
    if (context.queue == VK_NULL_HANDLE) {
        FATAL(kSourceMain, "No VkQueue selected or handle not assigned.");
    }
    LOG_INFO(kSourceMain, "Logical Device and Queue Selected");
}

// Compares the size from the settings with the device's own 2D image limit and stops with a
// message that names the settings file, before any image is requested at that size.
void checkWindowSizeFitsTheDevice(VkPhysicalDevice physicalDevice, uint32_t width, uint32_t height,
                                  const std::string& settingsPath) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    const std::optional<std::string> problem =
        windowSizeProblem(width, height, properties.limits.maxImageDimension2D, settingsPath);
    if (problem) {
        FATAL(kSourceMain, *problem);
    }
}
}  // namespace

// Asks the surface for its capabilities at the moment of the call. A caller that has already read
// them uses the other form, so that its decisions and the swapchain rest on the same values.
void createSwapchain(VulkanContext& context, VkExtent2D requestedExtent, VkSwapchainKHR oldSwapchain) {
    createSwapchain(context, querySurfaceCapabilities(context.physicalDevice, context.surface), requestedExtent,
                    oldSwapchain);
}

// Replaces swapchain, swapchainExtent and swapchainImages in the context. The old swapchain is
// handed to Vulkan but not destroyed here: the caller has to keep its handle, and destroy it once
// no frame uses its images. surfaceFormat must be chosen beforehand.
void createSwapchain(VulkanContext& context, const VkSurfaceCapabilitiesKHR& capabilities,
                     VkExtent2D requestedExtent, VkSwapchainKHR oldSwapchain) {
    context.swapchainExtent = chooseSwapchainExtent(capabilities, requestedExtent);
    const VkImageUsageFlags usage = chooseSwapchainUsage(capabilities.supportedUsageFlags);
    // The warning belongs to the first swapchain; a recreated one keeps the usage the framework was set up with.
    if (oldSwapchain == VK_NULL_HANDLE && (usage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) == 0) {
        std::cout << "Warning: Automatic Testing might fail, VK_IMAGE_USAGE_TRANSFER_SRC_BIT image usage is not "
                     "supported"
                  << std::endl;
    }
    // Only the first call stores the usage; later ones compute it but build the swapchain from the
    // stored value.
    if (oldSwapchain == VK_NULL_HANDLE) {
        context.swapchainUsage = usage;
    }
    // With exclusive sharing Vulkan ignores the queue family list, since one family both draws and
    // presents.
    const uint32_t queueFamilies[] = {context.queueFamilyIndex};
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = context.surface;
    info.minImageCount = capabilities.minImageCount;
    info.imageFormat = context.surfaceFormat.format;
    info.imageColorSpace = context.surfaceFormat.colorSpace;
    info.imageExtent = context.swapchainExtent;
    info.imageArrayLayers = 1;
    info.imageUsage = context.swapchainUsage;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.queueFamilyIndexCount = 1;
    info.pQueueFamilyIndices = queueFamilies;
    info.preTransform = capabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // FIFO is the one present mode that Vulkan requires every surface to support, so no query is
    // needed.
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    info.oldSwapchain = oldSwapchain;
    // During a recreation this field still holds the old handle. Clearing it first means a failed
    // creation is caught by the null test below instead of passing with the old swapchain.
    context.swapchain = VK_NULL_HANDLE;
    checkVulkanResult(vkCreateSwapchainKHR(context.device, &info, nullptr, &context.swapchain), kSourceMain,
                      __LINE__);
    if (context.swapchain == VK_NULL_HANDLE) {
        FATAL(kSourceMain, "No VkSwapchainKHR created or handle not assigned.");
    }
    // The images belong to the swapchain and go away with it, so they are never destroyed one by
    // one.
    context.swapchainImages = enumerate<VkImage>([&](uint32_t* count, VkImage* images) {
        return vkGetSwapchainImagesKHR(context.device, context.swapchain, count, images);
    });
}

// Gives the surface's own size when it has one, otherwise the requested size held within the
// surface's limits. With limits of 1 x 1 to 4096 x 4096, a request for 5000 x 600 becomes 4096 x
// 600. If the surface reports 1920 x 1080, any request gives 1920 x 1080.
VkExtent2D chooseSwapchainExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D requestedExtent) {
    // A surface that leaves the size to the swapchain reports 0xFFFFFFFF; any other current extent must be used.
    constexpr uint32_t kSizeFromSwapchain = 0xFFFFFFFFu;
    if (capabilities.currentExtent.width != kSizeFromSwapchain) {
        return capabilities.currentExtent;
    }
    return {std::clamp(requestedExtent.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
            std::clamp(requestedExtent.height, capabilities.minImageExtent.height,
                       capabilities.maxImageExtent.height)};
}

// Returns a message for the user, or nothing when the size fits. A side equal to the limit still
// fits: with a limit of 16384, 16384 x 100 passes and 16385 x 100 does not.
std::optional<std::string> windowSizeProblem(uint32_t width, uint32_t height, uint32_t maxImageDimension,
                                             const std::string& settingsPath) {
    if (width <= maxImageDimension && height <= maxImageDimension) {
        return std::nullopt;
    }
    return "The window size " + std::to_string(width) + " x " + std::to_string(height) + " set in " +
           settingsPath + " is larger than this device's images can be (at most " +
           std::to_string(maxImageDimension) + " x " + std::to_string(maxImageDimension) + ").";
}

// Takes the first family that can both draw and present, as the rest of the setup works with a
// single queue. If family 0 only draws, family 1 only presents and family 2 does both, the result
// is 2; without family 2 it is empty.
std::optional<uint32_t> chooseQueueFamily(const std::vector<QueueFamilyInfo>& families) {
    for (size_t i = 0; i < families.size(); ++i) {
        if ((families[i].flags & VK_QUEUE_GRAPHICS_BIT) != 0 && families[i].canPresent) {
            return static_cast<uint32_t>(i);
        }
    }
    return std::nullopt;
}

// The first suitable device in the given order wins, with no preference for a discrete GPU. The
// same queue family rule is applied here as later in selectQueueFamily, so a device that passes
// has a family to select.
std::optional<size_t> choosePhysicalDevice(const std::vector<PhysicalDeviceInfo>& devices) {
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].fillModeNonSolid && chooseQueueFamily(devices[i].queueFamilies)) {
            return i;
        }
    }
    return std::nullopt;
}

// Takes the first entry that is 8-bit sRGB in either channel order, so the driver's order decides
// between the two. Without such an entry the first format is used, whatever it is. The list must
// not be empty, which selectSurfaceFormat makes sure of.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
    const auto preferred = std::find_if(formats.begin(), formats.end(), [](const VkSurfaceFormatKHR& entry) {
        return (entry.format == VK_FORMAT_B8G8R8A8_SRGB || entry.format == VK_FORMAT_R8G8B8A8_SRGB) &&
               entry.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    });
    return preferred != formats.end() ? *preferred : formats.front();
}

// Drawing to the images is required of every surface, so that bit is set without a test; copying
// from them is added only where supported. Supported bits of 0x17 give 0x11, and 0x16 give 0x10.
VkImageUsageFlags chooseSwapchainUsage(VkImageUsageFlags supportedUsage) {
    return VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (supportedUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
}

// Appends the pointer it was given, not a copy, so the text has to outlive the list's use in the
// create call. A name already in the list is not looked for and would be added again.
bool addNameIfReported(const char* name, const std::vector<std::string>& reportedNames,
                       std::vector<const char*>& list) {
    if (std::find(reportedNames.begin(), reportedNames.end(), name) == reportedNames.end()) {
        return false;
    }
    list.push_back(name);
    return true;
}

bool containsName(const std::vector<const char*>& list, const std::string& name) {
    // Comparing through std::string compares the text; two plain char pointers would be compared
    // by address.
    return std::any_of(list.begin(), list.end(), [&](const char* entry) { return name == entry; });
}

// Sets the flag either way, so a list without the extension also clears it. It has to run before
// useCmdPipelineBarrier2, whose switching off it would otherwise undo.
void enableSynchronization2IfListed(const std::vector<const char*>& deviceExtensions) {
    synchronization2Enabled = containsName(deviceExtensions, "VK_KHR_synchronization2");
}

void useCmdPipelineBarrier2(PFN_vkCmdPipelineBarrier2KHR entryPoint) {
    cmdPipelineBarrier2 = entryPoint;
    if (entryPoint == nullptr) {
        synchronization2Enabled = false;
    }
}

// Builds the one-line GPU text for the log. An unknown device type reads as "other", and an empty
// driverInfo leaves no trailing space after the driver name.
std::string gpuDescription(const GpuIdentity& gpu) {
    const char* type = "other";
    switch (gpu.deviceType) {
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: type = "integrated GPU"; break;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: type = "discrete GPU"; break;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: type = "virtual GPU"; break;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: type = "CPU (renders in software)"; break;
        default: break;
    }
    // Semicolons part the fields, because device names hold commas and brackets of their own.
    std::string text = "GPU: " + gpu.deviceName + "; " + type + "; Vulkan " +
                       std::to_string(VK_API_VERSION_MAJOR(gpu.apiVersion)) + "." +
                       std::to_string(VK_API_VERSION_MINOR(gpu.apiVersion)) + "." +
                       std::to_string(VK_API_VERSION_PATCH(gpu.apiVersion)) + "; driver ";
    if (gpu.driverName) {
        text += *gpu.driverName + (gpu.driverInfo.empty() ? "" : " " + gpu.driverInfo);
    } else {
        char version[16];
        // Vendors pack the driver version in their own ways, so it is shown as raw hexadecimal:
        // 0x12 becomes "0x00000012". That is ten characters and the terminator, which fits in the
        // 16 bytes.
        std::snprintf(version, sizeof version, "0x%08X", gpu.driverVersion);
        text += std::string("version ") + version;
    }
    return text;
}

// Copies the current handles into the framework's form, one composition per swapchain image in
// swapchain order. Both the swapchain and, with depthTest, the depth image must already be the new
// ones when this is called after a recreation.
KstSwapchainConfig makeSwapchainConfig(const VulkanContext& context, bool depthTest) {
    KstSwapchainConfig config;
    config.swapchainHandle = context.swapchain;
    config.imageExtent = context.swapchainExtent;
    for (VkImage image : context.swapchainImages) {
        KstSwapchainFramebufferComposition composition;
        composition.colorAttachmentImageDetails.imageHandle = image;
        composition.colorAttachmentImageDetails.imageFormat = context.surfaceFormat.format;
        composition.colorAttachmentImageDetails.imageUsage = context.swapchainUsage;
        composition.colorAttachmentImageDetails.clearValue.color = {{0.14f, 0.4f, 0.37f, 1.0f}};
        if (depthTest) {
            // All compositions share the single depth image. Without depthTest the depth details
            // keep their default values.
            composition.depthAttachmentImageDetails.imageHandle = context.depthImage;
            composition.depthAttachmentImageDetails.imageFormat = context.depthFormat;
            composition.depthAttachmentImageDetails.imageUsage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
            // 1.0 is the far end of Vulkan's depth range.
            composition.depthAttachmentImageDetails.clearValue.depthStencil = {1.0f, 0};
        }
        config.swapchainImages.push_back(composition);
    }
    return config;
}

void addInstanceExtensionIfSupported(const char* name, std::vector<const char*>& list) {
    // The null layer name asks for the extensions of the Vulkan implementation and of implicitly
    // enabled layers. If the query fails, the list is empty and the name is treated as not
    // supported.
    const auto reported = enumerate<VkExtensionProperties>([](uint32_t* count, VkExtensionProperties* entries) {
        return vkEnumerateInstanceExtensionProperties(nullptr, count, entries);
    });
    addNameIfReported(name, namesOf(reported), list);
}

void addInstanceLayerIfSupported(const char* name, std::vector<const char*>& list) {
    const auto reported = enumerate<VkLayerProperties>(
        [](uint32_t* count, VkLayerProperties* entries) { return vkEnumerateInstanceLayerProperties(count, entries); });
    addNameIfReported(name, namesOf(reported), list);
}

// Tests one name against what this device reports. It enables nothing by itself:
// createDeviceAndQueue passes the resulting list on to the device, while queryGpuIdentity only
// looks at whether it is empty.
void addDeviceExtensionIfSupported(const char* name, VkPhysicalDevice physicalDevice, std::vector<const char*>& list) {
    const auto reported = enumerate<VkExtensionProperties>([&](uint32_t* count, VkExtensionProperties* entries) {
        return vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, count, entries);
    });
    addNameIfReported(name, namesOf(reported), list);
}

GpuIdentity queryGpuIdentity(VkPhysicalDevice physicalDevice) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    GpuIdentity gpu;
    gpu.deviceName = properties.deviceName;
    gpu.deviceType = properties.deviceType;
    gpu.apiVersion = properties.apiVersion;
    gpu.driverVersion = properties.driverVersion;
    // The driver's own name and version text may only be asked for when the device offers the extension.
    std::vector<const char*> driverExtension;
    addDeviceExtensionIfSupported("VK_KHR_driver_properties", physicalDevice, driverExtension);
    // The device itself must also be at version 1.1, because the query below is a core function
    // only from then on. Otherwise driverName stays unset and gpuDescription falls back to the raw
    // driver version.
    if (!driverExtension.empty() && properties.apiVersion >= VK_API_VERSION_1_1) {
        VkPhysicalDeviceDriverPropertiesKHR driver{};
        driver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES_KHR;
        VkPhysicalDeviceProperties2 properties2{};
        properties2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
        // Vulkan fills in the chained structure along with the main one, recognising it by its
        // sType.
        properties2.pNext = &driver;
        vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
        gpu.driverName = driver.driverName;
        gpu.driverInfo = driver.driverInfo;
    }
    return gpu;
}

// Gathers the facts that choosePhysicalDevice and chooseQueueFamily decide on, so these need no
// Vulkan calls of their own.
PhysicalDeviceInfo describePhysicalDevice(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface) {
    PhysicalDeviceInfo info;
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(physicalDevice, &features);
    info.fillModeNonSolid = features.fillModeNonSolid == VK_TRUE;
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, families.data());
    for (uint32_t i = 0; i < count; ++i) {
        VkBool32 canPresent = VK_FALSE;
        if (vkGetPhysicalDeviceSurfaceSupportKHR(physicalDevice, i, surface, &canPresent) != VK_SUCCESS) {
            // A failed query counts as no presentation support, so the family is passed over and
            // the search goes on.
            canPresent = VK_FALSE;
        }
        // One entry is added for each family, even an unsuitable one, so that a position in this
        // list is also Vulkan's queue family index.
        info.queueFamilies.push_back({families[i].queueFlags, canPresent == VK_TRUE});
    }
    return info;
}

// The descriptions are built in the order of the devices, so the chosen index holds for both
// lists. The dereference at the end relies on FATAL not returning.
size_t selectPhysicalDevice(const std::vector<VkPhysicalDevice>& devices, VkSurfaceKHR surface) {
    std::vector<PhysicalDeviceInfo> infos;
    for (VkPhysicalDevice device : devices) {
        infos.push_back(describePhysicalDevice(device, surface));
    }
    const std::optional<size_t> index = choosePhysicalDevice(infos);
    if (!index) {
        FATAL(kSourceMain,
              "Unable to find a suitable physical device that supports graphics and presentation on the same queue.");
    }
    return *index;
}

// Describes the chosen device afresh and applies chooseQueueFamily again, as the device selection
// returns only the device and not the family that made it suitable.
uint32_t selectQueueFamily(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface) {
    const PhysicalDeviceInfo info = describePhysicalDevice(physicalDevice, surface);
    const std::optional<uint32_t> index = chooseQueueFamily(info.queueFamilies);
    if (!index) {
        FATAL(kSourceMain,
              "Unable to find a suitable queue family that supports graphics and presentation on the same queue.");
    }
    if (*index >= info.queueFamilies.size()) {
        FATAL(kSourceMain, "Invalid queue family index selected.");
    }
    return *index;
}

VkSurfaceFormatKHR selectSurfaceFormat(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface) {
    const auto formats = enumerate<VkSurfaceFormatKHR>([&](uint32_t* count, VkSurfaceFormatKHR* entries) {
        return vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, count, entries);
    });
    if (formats.empty()) {
        FATAL(kSourceMain, "Unable to find supported surface formats.");
    }
    return chooseSurfaceFormat(formats);
}

// A failed query gives a structure of zeros after the result has been checked, and not values that
// may be half written.
VkSurfaceCapabilitiesKHR querySurfaceCapabilities(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface) {
    VkSurfaceCapabilitiesKHR capabilities{};
    const VkResult result = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &capabilities);
    if (result < 0) {
        checkVulkanResult(result, kSourceMain, __LINE__);
        return VkSurfaceCapabilitiesKHR{};
    }
    return capabilities;
}

// Overwrites depthImage without destroying the previous one, so a caller making a replacement must
// save the old handle first, as replaceSwapchain does. Once depthFormat is set, the formats query
// is no longer consulted.
void createDepthImage(VulkanContext& context, uint32_t width, uint32_t height, const MxtFormatPropertiesQuery& formats) {
    // The render pass is made for the first choice, so a depth image made for a new swapchain keeps it.
    if (context.depthFormat == VK_FORMAT_UNDEFINED) {
        context.depthFormat = mxtSelectFormat({kDepthImageFormats.begin(), kDepthImageFormats.end()},
                                              VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT, formats, "depth image");
    }
    // The first one is made before the framework is up, so the form with explicit devices makes it; an
    // attachment that is never sampled gets one mip level.
    context.depthImage = kstCreateDeviceLocalImageWithBackingMemory(context.physicalDevice, context.device, width,
                                                                    height, context.depthFormat,
                                                                    VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
}

// Returns a context whose handles the caller has to release, with destroyDepthImage first and
// destroyVulkanContext after it. The window must stay alive for as long as the surface is in use.
VulkanContext bootstrapVulkan(GLFWwindow* window, uint32_t width, uint32_t height,
                              const std::vector<VkFormat>& unsupportedFormats, const std::string& windowSettingsPath) {
    // The synchronization2 state lives outside the context, so it is reset here before
    // createDeviceAndQueue sets it for the new device.
    resetSynchronization2State();
    VulkanContext context;
    context.instance = createInstance();
    context.surface = createSurface(context.instance, window);
    context.physicalDevice = pickPhysicalDevice(context.instance, context.surface);
    context.queueFamilyIndex = selectQueueFamily(context.physicalDevice, context.surface);
    LOG_INFO(kSourceMain, "Queue Family Selected");
    // Nothing is made from the settings' size before it is known to fit the device.
    checkWindowSizeFitsTheDevice(context.physicalDevice, width, height, windowSettingsPath);
    createDeviceAndQueue(context);
    context.surfaceFormat = selectSurfaceFormat(context.physicalDevice, context.surface);
    // The settings' size is only asked for: the surface may already have another (a full-screen window).
    createSwapchain(context, {width, height}, VK_NULL_HANDLE);
    LOG_INFO(kSourceMain, "Swapchain Created");
    // The depth image takes the extent the swapchain really got, not the requested width and
    // height, because both are attachments of the same framebuffer.
    createDepthImage(context, context.swapchainExtent.width, context.swapchainExtent.height,
                     mxtWithoutFormats(mxtDeviceFormatQuery(context.physicalDevice), unsupportedFormats));
    return context;
}

// Must run while the device still exists; destroyVulkanContext does not release the depth image.
// The handle is cleared so that the context no longer names a destroyed image.
void destroyDepthImage(VulkanContext& context) {
    kstDestroyImageAndItsBackingMemory(context.depthImage);
    context.depthImage = VK_NULL_HANDLE;
}

// Destroys in reverse order of creation: the swapchain needs its device and surface, and the
// surface needs its instance. The GPU must have finished all work before this is called.
void destroyVulkanContext(VulkanContext& context) {
    vkDestroySwapchainKHR(context.device, context.swapchain, nullptr);
    vkDestroyDevice(context.device, nullptr);
    vkDestroySurfaceKHR(context.instance, context.surface, nullptr);
    vkDestroyInstance(context.instance, nullptr);
    // Resetting the whole context drops the stale handles, the image list and the chosen depth
    // format together.
    context = VulkanContext{};
}
