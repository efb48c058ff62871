#include "vulkan_test_fixture.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <cstring>
#include <iostream>

namespace {

// The framework's messenger reports while it exists; this one covers the time before and after it.
VKAPI_ATTR VkBool32 VKAPI_CALL forwardOutsideFramework(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                       VkDebugUtilsMessageTypeFlagsEXT types,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                       void* userData) {
    if (kstState.debugMessenger) {
        return VK_FALSE;
    }
    return kstDebugMessengerCallback(severity, types, callbackData, userData);
}

vk::DebugUtilsMessengerCreateInfoEXT fixtureMessengerInfo() {
    return vk::DebugUtilsMessengerCreateInfoEXT(
        {}, vk::DebugUtilsMessageSeverityFlagBitsEXT::eWarning | vk::DebugUtilsMessageSeverityFlagBitsEXT::eError,
        vk::DebugUtilsMessageTypeFlagBitsEXT::eValidation, &forwardOutsideFramework);
}

bool hasExtension(const std::vector<vk::ExtensionProperties>& extensions, const char* name) {
    for (const vk::ExtensionProperties& extension : extensions) {
        if (std::strcmp(extension.extensionName, name) == 0) {
            return true;
        }
    }
    return false;
}

VkClearValue colorClearValue() {
    VkClearValue value{};
    value.color = kTestClearColor;
    return value;
}

VkClearValue depthClearValue() {
    VkClearValue value{};
    value.depthStencil = {1.0f, 0};
    return value;
}

}  // namespace

void VulkanTest::SetUp() {
    kstState.validationProblemCount = 0;
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(static_cast<int>(kTestWindowExtent.width), static_cast<int>(kTestWindowExtent.height),
                              "Kestrel test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    std::uint32_t glfwExtensionCount = 0;
    const char** glfwExtensions = glfwGetRequiredInstanceExtensions(&glfwExtensionCount);
    ASSERT_NE(glfwExtensions, nullptr);
    std::vector<const char*> extensions(glfwExtensions, glfwExtensions + glfwExtensionCount);
    std::uint32_t frameworkExtensionCount = 0;
    const char* const* frameworkExtensions = kstGetRequiredInstanceExtensions(&frameworkExtensionCount);
    extensions.insert(extensions.end(), frameworkExtensions, frameworkExtensions + frameworkExtensionCount);
    const std::vector<const char*> layers = {"VK_LAYER_KHRONOS_validation"};
    const vk::ApplicationInfo applicationInfo("Kestrel tests", 1, "Kestrel", 1, VK_API_VERSION_1_1);
    const vk::DebugUtilsMessengerCreateInfoEXT instanceMessengerInfo = fixtureMessengerInfo();
    instance = vk::createInstance(vk::InstanceCreateInfo({}, &applicationInfo, layers, extensions, &instanceMessengerInfo));

    debugUtils.vkCreateDebugUtilsMessengerEXT = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        instance.getProcAddr("vkCreateDebugUtilsMessengerEXT"));
    debugUtils.vkDestroyDebugUtilsMessengerEXT = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        instance.getProcAddr("vkDestroyDebugUtilsMessengerEXT"));
    fixtureMessenger = instance.createDebugUtilsMessengerEXTUnique(fixtureMessengerInfo(), nullptr, debugUtils);

    VkSurfaceKHR rawSurface = VK_NULL_HANDLE;
    ASSERT_EQ(glfwCreateWindowSurface(instance, window, nullptr, &rawSurface), VK_SUCCESS);
    surface = rawSurface;

    for (const vk::PhysicalDevice candidate : instance.enumeratePhysicalDevices()) {
        const vk::PhysicalDeviceProperties properties = candidate.getProperties();
        if (properties.deviceType == vk::PhysicalDeviceType::eCpu ||
            std::strstr(properties.deviceName, "llvmpipe") != nullptr) {
            physicalDevice = candidate;
            break;
        }
    }
    ASSERT_TRUE(physicalDevice) << "lavapipe was not found";
    ASSERT_TRUE(physicalDevice.getQueueFamilyProperties().at(0).queueFlags & vk::QueueFlagBits::eGraphics);
    ASSERT_TRUE(physicalDevice.getSurfaceSupportKHR(0, surface));

    const std::vector<vk::ExtensionProperties> available = physicalDevice.enumerateDeviceExtensionProperties();
    std::vector<const char*> deviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    vk::PhysicalDeviceSynchronization2FeaturesKHR synchronization2(VK_TRUE);
    const bool withSynchronization2 = hasExtension(available, VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME);
    if (withSynchronization2) {
        deviceExtensions.push_back(VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME);
    }
    vk::PhysicalDeviceFeatures features;
    features.fillModeNonSolid = VK_TRUE;
    const float priority = 1.0f;
    const vk::DeviceQueueCreateInfo queueInfo({}, 0, 1, &priority);
    device = physicalDevice.createDevice(vk::DeviceCreateInfo({}, queueInfo, {}, deviceExtensions, &features,
                                                              withSynchronization2 ? &synchronization2 : nullptr));
    queue = device.getQueue(0, 0);
}

void VulkanTest::createRenderTargets(const RenderTargetOptions& options) {
    std::vector<VkImage> colorImages;
    vk::Extent2D extent = options.extent;
    if (options.kind == TargetKind::Swapchain) {
        const vk::SurfaceCapabilitiesKHR capabilities = physicalDevice.getSurfaceCapabilitiesKHR(surface);
        extent = capabilities.currentExtent.width != UINT32_MAX ? capabilities.currentExtent : kTestWindowExtent;
        vk::SurfaceFormatKHR surfaceFormat = physicalDevice.getSurfaceFormatsKHR(surface).at(0);
        for (const vk::SurfaceFormatKHR& candidate : physicalDevice.getSurfaceFormatsKHR(surface)) {
            if (candidate.format == vk::Format::eB8G8R8A8Unorm) {
                surfaceFormat = candidate;
            }
        }
        colorFormat = surfaceFormat.format;
        colorUsage = vk::ImageUsageFlagBits::eColorAttachment;
        if (capabilities.supportedUsageFlags & vk::ImageUsageFlagBits::eTransferSrc) {
            colorUsage |= vk::ImageUsageFlagBits::eTransferSrc;
        }
        swapchain = device.createSwapchainKHR(vk::SwapchainCreateInfoKHR(
            {}, surface, capabilities.minImageCount, colorFormat, surfaceFormat.colorSpace, extent, 1, colorUsage,
            vk::SharingMode::eExclusive, {}, capabilities.currentTransform, vk::CompositeAlphaFlagBitsKHR::eOpaque,
            vk::PresentModeKHR::eFifo, VK_TRUE));
        for (const vk::Image image : device.getSwapchainImagesKHR(swapchain)) {
            colorImages.push_back(image);
        }
        config.swapchainHandle = swapchain;
    } else {
        colorFormat = vk::Format::eB8G8R8A8Unorm;
        colorUsage = vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc;
        for (std::uint32_t i = 0; i < options.offscreenImageCount; ++i) {
            offscreenImages.push_back(kstCreateDeviceLocalImageWithBackingMemory(
                physicalDevice, device, extent.width, extent.height, static_cast<VkFormat>(colorFormat),
                static_cast<VkImageUsageFlags>(colorUsage)));
        }
        colorImages = offscreenImages;
        // Never presented to: the framework only stores the swapchain handle until a frame is presented.
        config.swapchainHandle = reinterpret_cast<VkSwapchainKHR>(std::uintptr_t{0x5ca1ab1e});
    }
    if (options.withDepth) {
        depthImage = kstCreateDeviceLocalImageWithBackingMemory(physicalDevice, device, extent.width, extent.height,
                                                                VK_FORMAT_D32_SFLOAT,
                                                                VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
    }
    config.imageExtent = extent;
    config.swapchainImages.clear();
    for (const VkImage image : colorImages) {
        KstSwapchainFramebufferComposition composition;
        composition.colorAttachmentImageDetails = {image, static_cast<VkFormat>(colorFormat),
                                                   static_cast<VkImageUsageFlags>(colorUsage), colorClearValue()};
        if (options.withDepth) {
            composition.depthAttachmentImageDetails = {depthImage, VK_FORMAT_D32_SFLOAT,
                                                       VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, depthClearValue()};
        }
        config.swapchainImages.push_back(composition);
    }
}

bool VulkanTest::initFramework() { return kstInitFramework(instance, surface, physicalDevice, device, queue, 0, config); }

void VulkanTest::releaseImage(VkImage image) {
    if (image == VK_NULL_HANDLE) {
        return;
    }
    if (kstState.initialized) {
        kstDestroyImageAndItsBackingMemory(image);
    } else {
        kstState.imageRegistry.erase(image);
        device.destroyImage(image);
    }
}

void VulkanTest::TearDown() {
    if (device) {
        device.waitIdle();
        // A test that stopped early may have left registered buffers; they must go before their device does.
        for (auto entry = kstState.bufferRegistry.begin(); entry != kstState.bufferRegistry.end();) {
            if (entry->second.memory.getOwner() == device) {
                device.destroyBuffer(entry->first);
                entry = kstState.bufferRegistry.erase(entry);
            } else {
                ++entry;
            }
        }
        for (const VkImage image : offscreenImages) {
            releaseImage(image);
        }
        releaseImage(depthImage);
        if (kstState.device == device) {
            kstDestroyFramework();
        }
        for (auto entry = kstState.imageRegistry.begin(); entry != kstState.imageRegistry.end();) {
            if (entry->second.memory.getOwner() == device) {
                device.destroyImage(entry->first);
                entry = kstState.imageRegistry.erase(entry);
            } else {
                ++entry;
            }
        }
        if (swapchain) {
            device.destroySwapchainKHR(swapchain);
        }
        device.destroy();
    }
    // The framework would otherwise keep handles of objects that no longer exist.
    kstState.instance = nullptr;
    kstState.surface = nullptr;
    kstState.physicalDevice = nullptr;
    kstState.device = nullptr;
    kstState.queue = nullptr;
    kstState.swapchain = nullptr;
    if (instance) {
        if (surface) {
            instance.destroySurfaceKHR(surface);
        }
        fixtureMessenger.reset();
        instance.destroy();
    }
    if (window != nullptr) {
        glfwDestroyWindow(window);
    }
    glfwTerminate();
    EXPECT_EQ(kstState.validationProblemCount, 0u) << "the validation layer reported problems (see the output)";
}

StdoutCapture::StdoutCapture() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}

StdoutCapture::~StdoutCapture() { std::cout.rdbuf(previous_); }

std::vector<std::string> linesMatching(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    std::vector<std::string> matches;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, expression)) {
            matches.push_back(line);
        }
    }
    return matches;
}

std::string regexLiteral(const std::string& text) {
    static const std::string special = R"(\^$.|?*+()[]{}/)";
    std::string quoted;
    for (const char c : text) {
        if (special.find(c) != std::string::npos) {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted;
}

std::string kestrelLinePattern(const std::string& tag, const std::string& message) {
    return regexLiteral(tag + message) + R"( \(in Kestrel at line #[0-9]+\))";
}
