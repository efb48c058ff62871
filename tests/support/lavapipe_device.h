#pragma once
// The one Vulkan set-up of tests and benchmarks: a window and its surface (unless headless), an instance
// with the framework's extensions, the lavapipe device with one graphics queue of family 0 (the family
// the framework records for), swapchain and synchronization2 when offered, and fillModeNonSolid.
#include <kestrel.h>

#include <vulkan/vulkan.hpp>

#include <cstdint>
#include <vector>

struct GLFWwindow;

inline constexpr VkClearColorValue kTestClearColor = {{0.14f, 0.4f, 0.37f, 1.0f}};
inline constexpr vk::Extent2D kTestWindowExtent = {800, 800};

struct LavapipeOptions {
    const char* name = "Kestrel tests";  // the application's and the window's name
    bool withWindow = true;              // false: no window, no surface, no swapchain extension
    vk::Extent2D windowExtent = kTestWindowExtent;
    bool withValidation = false;         // the Khronos validation layer
    // Receives the layer's warnings and errors from the instance's creation to its destruction.
    PFN_vkDebugUtilsMessengerCallbackEXT messengerCallback = nullptr;
};

class LavapipeDevice {
public:
    // Brings everything up; throws std::runtime_error saying what failed, after releasing what was made.
    explicit LavapipeDevice(const LavapipeOptions& options = {});
    // Destroys the device, surface, messenger, instance and window, then shuts GLFW down.
    ~LavapipeDevice();
    LavapipeDevice(const LavapipeDevice&) = delete;
    LavapipeDevice& operator=(const LavapipeDevice&) = delete;

    GLFWwindow* window = nullptr;
    vk::Instance instance;
    vk::SurfaceKHR surface;
    vk::PhysicalDevice physicalDevice;
    vk::Device device;
    vk::Queue queue;
    std::uint32_t queueFamilyIndex = 0;  // the queue's family, lavapipe's only one

private:
    void release();

    bool glfwStarted_ = false;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
};

struct SwapchainImages {
    vk::SwapchainKHR swapchain;  // the caller destroys it
    vk::Format format = vk::Format::eB8G8R8A8Unorm;
    vk::ImageUsageFlags usage;
    vk::Extent2D extent;
    std::vector<VkImage> images;
};

// A FIFO swapchain over the window's surface: B8G8R8A8_UNORM when offered, else the first format; colour
// attachment usage, and transfer source too when the surface supports it; throws without a surface.
SwapchainImages createSwapchain(const LavapipeDevice& lavapipe);

// The framework's configuration for these colour images, each cleared to clearColor, each with the
// D32_SFLOAT depth image cleared to 1 when depthImage is not null.
KstSwapchainConfig swapchainConfigFor(const std::vector<VkImage>& colorImages, vk::Format colorFormat,
                                      vk::ImageUsageFlags colorUsage, vk::Extent2D extent,
                                      VkImage depthImage = VK_NULL_HANDLE,
                                      VkClearColorValue clearColor = kTestClearColor);

// The same for a swapchain's images, with the swapchain's handle.
KstSwapchainConfig swapchainConfigFor(const SwapchainImages& swapchain, VkImage depthImage = VK_NULL_HANDLE);
