// DDS loading as the game does it for one texture: every level of a 1024x1024 BC1 file, each call reading
// and parsing the whole file again. Needs a display (tools/run_benchmarks.sh starts one) and lavapipe.
#include "dds_reader.h"
#include "framework/dds_test_files.h"

#include <kestrel.h>

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kSide = 1024;
constexpr uint32_t kLevelCount = 11;

// A 1024x1024 BC1 file with its full mip chain, written once into the temporary folder.
const std::string& bc1FilePath() {
    static const std::string path = [] {
        size_t pixelBytes = 0;
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            const size_t blocks = std::max<size_t>((kSide >> level) / 4, 1);
            pixelBytes += blocks * blocks * 8;
        }
        DdsFileDescription description{.width = kSide, .height = kSide, .mipMapCount = kLevelCount};
        description.pixelByteCount = pixelBytes;
        const std::string written = (std::filesystem::temp_directory_path() / "fennick_bench_bc1_1024.dds").string();
        writeDdsTestFile(written, makeDdsFile(description));
        return written;
    }();
    return path;
}

void check(VkResult result, const char* what) {
    if (result != VK_SUCCESS) {
        throw std::runtime_error(std::string(what) + " failed: " + kstResultToString(result));
    }
}

// A window, device and swapchain with the framework initialised on them; torn down in reverse order.
struct InitialisedFramework {
    GLFWwindow* window = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    bool frameworkUp = false;

    InitialisedFramework() {
        if (glfwInit() != GLFW_TRUE) {
            throw std::runtime_error("glfwInit failed (is DISPLAY set?)");
        }
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(256, 256, "bench_dds", nullptr, nullptr);
        if (window == nullptr) {
            throw std::runtime_error("glfwCreateWindow failed");
        }

        uint32_t glfwExtensionCount = 0;
        const char** glfwExtensions = glfwGetRequiredInstanceExtensions(&glfwExtensionCount);
        std::vector<const char*> extensions(glfwExtensions, glfwExtensions + glfwExtensionCount);
        uint32_t frameworkExtensionCount = 0;
        const char* const* frameworkExtensions = kstGetRequiredInstanceExtensions(&frameworkExtensionCount);
        extensions.insert(extensions.end(), frameworkExtensions, frameworkExtensions + frameworkExtensionCount);
        VkApplicationInfo application{};
        application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        application.apiVersion = VK_API_VERSION_1_1;
        VkInstanceCreateInfo instanceInfo{};
        instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        instanceInfo.pApplicationInfo = &application;
        instanceInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
        instanceInfo.ppEnabledExtensionNames = extensions.data();
        check(vkCreateInstance(&instanceInfo, nullptr, &instance), "vkCreateInstance");
        check(glfwCreateWindowSurface(instance, window, nullptr, &surface), "glfwCreateWindowSurface");

        uint32_t deviceCount = 1;
        VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
        const VkResult enumerated = vkEnumeratePhysicalDevices(instance, &deviceCount, &physicalDevice);
        if ((enumerated != VK_SUCCESS && enumerated != VK_INCOMPLETE) || deviceCount == 0) {
            throw std::runtime_error("no Vulkan device");
        }
        // One queue of family 0, which lavapipe's only family is.
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queueInfo{};
        queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queueInfo.queueFamilyIndex = 0;
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
        VkDeviceCreateInfo deviceInfo{};
        deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queueInfo;
        deviceInfo.enabledExtensionCount = 1;
        deviceInfo.ppEnabledExtensionNames = &swapchainExtension;
        check(vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device), "vkCreateDevice");
        VkQueue queue = VK_NULL_HANDLE;
        vkGetDeviceQueue(device, 0, 0, &queue);

        VkSurfaceCapabilitiesKHR capabilities{};
        check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &capabilities), "surface query");
        uint32_t formatCount = 1;
        VkSurfaceFormatKHR surfaceFormat{};
        const VkResult formats =
            vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, &surfaceFormat);
        if (formats != VK_SUCCESS && formats != VK_INCOMPLETE) {
            throw std::runtime_error("no surface format");
        }
        VkSwapchainCreateInfoKHR swapchainInfo{};
        swapchainInfo.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
        swapchainInfo.surface = surface;
        swapchainInfo.minImageCount = capabilities.minImageCount;
        swapchainInfo.imageFormat = surfaceFormat.format;
        swapchainInfo.imageColorSpace = surfaceFormat.colorSpace;
        swapchainInfo.imageExtent = capabilities.currentExtent;
        swapchainInfo.imageArrayLayers = 1;
        swapchainInfo.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        swapchainInfo.preTransform = capabilities.currentTransform;
        swapchainInfo.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        swapchainInfo.presentMode = VK_PRESENT_MODE_FIFO_KHR;
        swapchainInfo.clipped = VK_TRUE;
        check(vkCreateSwapchainKHR(device, &swapchainInfo, nullptr, &swapchain), "vkCreateSwapchainKHR");
        uint32_t imageCount = 0;
        check(vkGetSwapchainImagesKHR(device, swapchain, &imageCount, nullptr), "vkGetSwapchainImagesKHR");
        std::vector<VkImage> images(imageCount);
        check(vkGetSwapchainImagesKHR(device, swapchain, &imageCount, images.data()), "vkGetSwapchainImagesKHR");

        KstSwapchainConfig config;
        config.swapchainHandle = swapchain;
        config.imageExtent = capabilities.currentExtent;
        for (VkImage image : images) {
            KstSwapchainFramebufferComposition composition;
            composition.colorAttachmentImageDetails.imageHandle = image;
            composition.colorAttachmentImageDetails.imageFormat = surfaceFormat.format;
            composition.colorAttachmentImageDetails.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
            config.swapchainImages.push_back(composition);
        }
        frameworkUp = kstInitFramework(instance, surface, physicalDevice, device, queue, 0, config);
    }

    ~InitialisedFramework() {
        if (frameworkUp) {
            kstDestroyFramework();
        }
        if (swapchain != VK_NULL_HANDLE) vkDestroySwapchainKHR(device, swapchain, nullptr);
        if (device != VK_NULL_HANDLE) vkDestroyDevice(device, nullptr);
        if (surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance, surface, nullptr);
        if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
        if (window != nullptr) glfwDestroyWindow(window);
        glfwTerminate();
    }
    InitialisedFramework(const InitialisedFramework&) = delete;
    InitialisedFramework& operator=(const InitialisedFramework&) = delete;
};

// Discards standard output while it lives: every load prints a progress line.
class SilencedStdout {
public:
    SilencedStdout() : previous_(std::cout.rdbuf(&discard_)) {}
    ~SilencedStdout() { std::cout.rdbuf(previous_); }
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return c; }
    } discard_;
    std::streambuf* previous_;
};

// The pure part: read and parse the file once per level, as the information function does.
void BM_ParseEveryLevelOf1024Bc1File(benchmark::State& state) {
    const std::string& path = bc1FilePath();
    for (auto _ : state) {
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            const auto bytes = readDdsTestFile(path);
            const auto image = parseDdsImage(bytes);
            benchmark::DoNotOptimize(ddsLevelPixels(*image, 0, 0, level).data());
        }
    }
}
BENCHMARK(BM_ParseEveryLevelOf1024Bc1File)->Unit(benchmark::kMillisecond);

void BM_GetInfoOfEveryLevelOf1024Bc1File(benchmark::State& state) {
    const std::string& path = bc1FilePath();
    for (auto _ : state) {
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            benchmark::DoNotOptimize(kstGetDdsImageLevelInfo(path.c_str(), level));
        }
    }
}
BENCHMARK(BM_GetInfoOfEveryLevelOf1024Bc1File)->Unit(benchmark::kMillisecond);

// What the texture loader does per level: the information, then a staging buffer that is destroyed after use.
void BM_LoadEveryLevelOf1024Bc1FileIntoStagingBuffers(benchmark::State& state) {
    static const auto framework = std::make_unique<InitialisedFramework>();
    const std::string& path = bc1FilePath();
    const SilencedStdout silence;
    for (auto _ : state) {
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            benchmark::DoNotOptimize(kstGetDdsImageLevelInfo(path.c_str(), level));
            const VkBuffer buffer = kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), level);
            kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
        }
    }
}
BENCHMARK(BM_LoadEveryLevelOf1024Bc1FileIntoStagingBuffers)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
