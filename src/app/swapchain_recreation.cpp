#include "app/swapchain_recreation.h"

#include "core/log.h"

#include <mxt.h>

#include <GLFW/glfw3.h>

#include <string>

SurfaceSize querySurfaceSize(const VulkanContext& context, GLFWwindow* window) {
    VkSurfaceCapabilitiesKHR capabilities{};
    const VkResult queried =
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(context.physicalDevice, context.surface, &capabilities);
    // A surface whose window is gone reports it here; its zeroed extent must not pass for a minimised window.
    if (queried < 0) {
        checkVulkanResult(queried, kSourceMain, __LINE__);
        FATAL(kSourceMain, std::string("The window's surface can no longer be drawn to: ") + kstResultToString(queried));
    }
    // Asked only where the surface leaves the size open: on X11 the query would touch a window that may be gone.
    VkExtent2D framebufferSize = capabilities.currentExtent;
    if (framebufferSize.width == 0xFFFFFFFFu) {
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        framebufferSize = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    }
    return {capabilities, chooseSwapchainExtent(capabilities, framebufferSize)};
}

void replaceSwapchain(VulkanContext& context, const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D extent,
                      bool depthTest) {
    const VkSwapchainKHR oldSwapchain = context.swapchain;
    const VkImage oldDepthImage = context.depthImage;
    createSwapchain(context, capabilities, extent, oldSwapchain);
    createDepthImage(context, context.swapchainExtent.width, context.swapchainExtent.height,
                     mxtDeviceFormatQuery(context.physicalDevice));
    // The framework waits for every submitted frame, the only work that can still be in flight (uploads and
    // screenshots wait for their own), and lets go of the old views; only then are the images destroyed.
    kstReplaceSwapchain(makeSwapchainConfig(context, depthTest));
    kstDestroyImageAndItsBackingMemory(oldDepthImage);
    vkDestroySwapchainKHR(context.device, oldSwapchain, nullptr);
    LOG_INFO(kSourceMain, "Swapchain recreated at " + std::to_string(context.swapchainExtent.width) + " x " +
                              std::to_string(context.swapchainExtent.height));
}
