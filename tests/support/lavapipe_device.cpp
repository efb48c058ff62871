/*
 * Brings up a Vulkan device on a software renderer in dependency order and turns its window
 * surface into swapchain images and a framework configuration. The constructor stores each handle
 * in the object as soon as it exists, and release reads those same members to undo whatever was
 * reached, after a failure as well as at destruction. createSwapchain needs a device built with a
 * window, and its result feeds swapchainConfigFor, which copies handles and owns none. A swapchain
 * has to be destroyed before the LavapipeDevice it came from.
 */
#include "support/lavapipe_device.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include "support/glfw_start.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

bool hasExtension(const std::vector<vk::ExtensionProperties>& extensions, const char* name) {
    for (const vk::ExtensionProperties& extension : extensions) {
        if (std::strcmp(extension.extensionName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The chained and the separate messenger both take this description, so they report the same
// messages: validation only, of warning or error severity.
vk::DebugUtilsMessengerCreateInfoEXT messengerInfo(PFN_vkDebugUtilsMessengerCallbackEXT callback) {
    return vk::DebugUtilsMessengerCreateInfoEXT(
        {}, vk::DebugUtilsMessageSeverityFlagBitsEXT::eWarning | vk::DebugUtilsMessageSeverityFlagBitsEXT::eError,
        vk::DebugUtilsMessageTypeFlagBitsEXT::eValidation, callback);
}

void require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

}  // namespace

LavapipeDevice::LavapipeDevice(const LavapipeOptions& options) {
    // A constructor that throws gets no destructor call, so the catch block has to release what
    // was already made.
    try {
        std::vector<const char*> extensions;
        if (options.withWindow) {
            startGlfw();
            // Set only once startGlfw has returned, so release shuts GLFW down only when it really
            // started.
            glfwStarted_ = true;
            // GLFW would otherwise create an OpenGL context for the window, and a window with a
            // context cannot get a Vulkan surface.
            glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
            glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
            window = glfwCreateWindow(static_cast<int>(options.windowExtent.width),
                                      static_cast<int>(options.windowExtent.height), options.name, nullptr, nullptr);
            require(window != nullptr, "no window");
            std::uint32_t glfwExtensionCount = 0;
            const char** glfwExtensions = glfwGetRequiredInstanceExtensions(&glfwExtensionCount);
            require(glfwExtensions != nullptr, "GLFW knows no Vulkan surface extensions");
            extensions.assign(glfwExtensions, glfwExtensions + glfwExtensionCount);
        }
        std::uint32_t frameworkExtensionCount = 0;
        const char* const* frameworkExtensions = kstGetRequiredInstanceExtensions(&frameworkExtensionCount);
        extensions.insert(extensions.end(), frameworkExtensions, frameworkExtensions + frameworkExtensionCount);
        std::vector<const char*> layers;
        if (options.withValidation) {
            layers.push_back("VK_LAYER_KHRONOS_validation");
        }
        const vk::ApplicationInfo applicationInfo(options.name, 1, "Kestrel", 1, VK_API_VERSION_1_1);
        // Must live until createInstance returns, since the create info holds only its address; it
        // is left out of the chain when there is no callback.
        const vk::DebugUtilsMessengerCreateInfoEXT instanceMessengerInfo = messengerInfo(options.messengerCallback);
        // A messenger chained to the instance's creation covers vkCreateInstance and vkDestroyInstance;
        // the one created next covers everything between.
        instance = vk::createInstance(vk::InstanceCreateInfo(
            {}, &applicationInfo, layers, extensions, options.messengerCallback ? &instanceMessengerInfo : nullptr));
        if (options.messengerCallback != nullptr) {
            // An extension function is fetched through the instance; the lookup gives null when
            // the instance lacks the debug utils extension.
            const auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
                instance.getProcAddr("vkCreateDebugUtilsMessengerEXT"));
            require(create != nullptr, "no vkCreateDebugUtilsMessengerEXT");
            const VkDebugUtilsMessengerCreateInfoEXT info = instanceMessengerInfo;
            require(create(instance, &info, nullptr, &messenger_) == VK_SUCCESS, "no debug messenger");
        }

        if (options.withWindow) {
            // The C function needs a raw handle to write to; the member stays null unless the call
            // succeeds, so release never destroys a surface that was not made.
            VkSurfaceKHR rawSurface = VK_NULL_HANDLE;
            require(glfwCreateWindowSurface(instance, window, nullptr, &rawSurface) == VK_SUCCESS, "no window surface");
            surface = rawSurface;
        }

        // Takes the first device that is of CPU type or has llvmpipe in its name; with no match
        // physicalDevice stays null and the next check throws.
        for (const vk::PhysicalDevice candidate : instance.enumeratePhysicalDevices()) {
            const vk::PhysicalDeviceProperties properties = candidate.getProperties();
            if (properties.deviceType == vk::PhysicalDeviceType::eCpu ||
                std::strstr(properties.deviceName, "llvmpipe") != nullptr) {
                physicalDevice = candidate;
                break;
            }
        }
        require(static_cast<bool>(physicalDevice), "lavapipe was not found");
        require(static_cast<bool>(physicalDevice.getQueueFamilyProperties().at(queueFamilyIndex).queueFlags &
                                  vk::QueueFlagBits::eGraphics),
                "lavapipe's queue family 0 does not do graphics");
        // Headless, surface is null and the support query is skipped, as it would need a valid
        // surface.
        require(!surface || physicalDevice.getSurfaceSupportKHR(queueFamilyIndex, surface),
                "lavapipe's queue family 0 cannot present to the window");

        const std::vector<vk::ExtensionProperties> available = physicalDevice.enumerateDeviceExtensionProperties();
        std::vector<const char*> deviceExtensions;
        if (options.withWindow) {
            deviceExtensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
        }
        // Chained into the device's creation only when the extension is enabled too; a device that
        // does not offer it is still created, without the feature.
        vk::PhysicalDeviceSynchronization2FeaturesKHR synchronization2(VK_TRUE);
        const bool withSynchronization2 = hasExtension(available, VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME);
        if (withSynchronization2) {
            deviceExtensions.push_back(VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME);
        }
        // Requested without asking for support first: createDevice throws when the device lacks
        // it.
        vk::PhysicalDeviceFeatures features;
        features.fillModeNonSolid = VK_TRUE;
        const float priority = 1.0f;
        const vk::DeviceQueueCreateInfo queueInfo({}, queueFamilyIndex, 1, &priority);
        device = physicalDevice.createDevice(vk::DeviceCreateInfo({}, queueInfo, {}, deviceExtensions, &features,
                                                                  withSynchronization2 ? &synchronization2 : nullptr));
        queue = device.getQueue(queueFamilyIndex, 0);
    } catch (...) {
        release();
        throw;
    }
}

LavapipeDevice::~LavapipeDevice() { release(); }

// Each handle is tested and then cleared, so this works from any stage of a partly finished
// constructor and a second call does nothing. The surface and messenger sit inside the instance
// check because they are made from the instance and must go before it; the window outlasts its
// surface, and GLFW ends last.
void LavapipeDevice::release() {
    if (device) {
        device.destroy();
        device = nullptr;
    }
    if (instance) {
        if (surface) {
            instance.destroySurfaceKHR(surface);
            surface = nullptr;
        }
        if (messenger_ != VK_NULL_HANDLE) {
            const auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                instance.getProcAddr("vkDestroyDebugUtilsMessengerEXT"));
            destroy(instance, messenger_, nullptr);
            messenger_ = VK_NULL_HANDLE;
        }
        instance.destroy();
        instance = nullptr;
    }
    if (window != nullptr) {
        glfwDestroyWindow(window);
        window = nullptr;
    }
    if (glfwStarted_) {
        glfwTerminate();
        glfwStarted_ = false;
    }
}

SwapchainImages createSwapchain(const LavapipeDevice& lavapipe) {
    require(static_cast<bool>(lavapipe.surface), "a swapchain needs a window");
    const vk::PhysicalDevice physicalDevice = lavapipe.physicalDevice;
    const vk::SurfaceCapabilitiesKHR capabilities = physicalDevice.getSurfaceCapabilitiesKHR(lavapipe.surface);
    SwapchainImages result;
    // A width of UINT32_MAX means that the surface takes its size from the swapchain, so 800 by
    // 800 is used; any other extent, such as 640 by 480, is taken as it is.
    result.extent = capabilities.currentExtent.width != UINT32_MAX ? capabilities.currentExtent : kTestWindowExtent;
    const std::vector<vk::SurfaceFormatKHR> formats = physicalDevice.getSurfaceFormatsKHR(lavapipe.surface);
    // Starts from the first format, so a surface without the preferred one still works; at throws
    // on an empty list.
    vk::SurfaceFormatKHR surfaceFormat = formats.at(0);
    for (const vk::SurfaceFormatKHR& candidate : formats) {
        if (candidate.format == vk::Format::eB8G8R8A8Unorm) {
            surfaceFormat = candidate;
        }
    }
    result.format = surfaceFormat.format;
    result.usage = vk::ImageUsageFlagBits::eColorAttachment;
    if (capabilities.supportedUsageFlags & vk::ImageUsageFlagBits::eTransferSrc) {
        result.usage |= vk::ImageUsageFlagBits::eTransferSrc;
    }
    result.swapchain = lavapipe.device.createSwapchainKHR(vk::SwapchainCreateInfoKHR(
        {}, lavapipe.surface, capabilities.minImageCount, result.format, surfaceFormat.colorSpace, result.extent, 1,
        result.usage, vk::SharingMode::eExclusive, {}, capabilities.currentTransform,
        vk::CompositeAlphaFlagBitsKHR::eOpaque, vk::PresentModeKHR::eFifo, VK_TRUE));
    // minImageCount is only a lower bound and the driver may create more images, so they are
    // listed from the swapchain itself.
    for (const vk::Image image : lavapipe.device.getSwapchainImagesKHR(result.swapchain)) {
        result.images.push_back(image);
    }
    return result;
}

// Makes one composition per colour image, in the order of colorImages. All of them share the
// single depth image, and without one the depth details keep their defaults. swapchainHandle is
// not set here; the overload for SwapchainImages adds it.
KstSwapchainConfig swapchainConfigFor(const std::vector<VkImage>& colorImages, vk::Format colorFormat,
                                      vk::ImageUsageFlags colorUsage, vk::Extent2D extent, VkImage depthImage,
                                      VkClearColorValue clearColor) {
    VkClearValue colorClear{};
    colorClear.color = clearColor;
    VkClearValue depthClear{};
    depthClear.depthStencil = {1.0f, 0};
    KstSwapchainConfig config;
    config.imageExtent = extent;
    for (const VkImage image : colorImages) {
        KstSwapchainFramebufferComposition composition;
        composition.colorAttachmentImageDetails = {image, static_cast<VkFormat>(colorFormat),
                                                   static_cast<VkImageUsageFlags>(colorUsage), colorClear};
        if (depthImage != VK_NULL_HANDLE) {
            composition.depthAttachmentImageDetails = {depthImage, VK_FORMAT_D32_SFLOAT,
                                                       VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, depthClear};
        }
        config.swapchainImages.push_back(composition);
    }
    return config;
}

KstSwapchainConfig swapchainConfigFor(const SwapchainImages& swapchain, VkImage depthImage) {
    KstSwapchainConfig config =
        swapchainConfigFor(swapchain.images, swapchain.format, swapchain.usage, swapchain.extent, depthImage);
    config.swapchainHandle = swapchain.swapchain;
    return config;
}
