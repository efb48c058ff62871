// Framework initialisation from a swapchain configuration, teardown, result names and the validation callback.
#include "framework_state.h"
#include "pipelines_internal.h"

#include <bit>
#include <iostream>
#include <string>

namespace {

// Builds the prefix of a per-attachment message; the caller appends the member name. Indices 2 and
// 1 give "KstSwapchainConfig::swapchainImages[2]::imageDetails[1]".
std::string imageDetailsPath(std::size_t imageIndex, std::size_t detailsIndex) {
    return "KstSwapchainConfig::swapchainImages[" + std::to_string(imageIndex) + "]::imageDetails[" +
           std::to_string(detailsIndex) + "]";
}

// The checks stop at the first failure, so their order decides which message a broken configuration gets.
void validateInitArguments(VkInstance instance, VkSurfaceKHR surface, VkPhysicalDevice physicalDevice, VkDevice device,
                           VkQueue queue, const KstSwapchainConfig& config) {
    if (instance == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkInstance passed to kstInitFramework");
    }
    if (surface == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkSurfaceKHR passed to kstInitFramework");
    }
    if (physicalDevice == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkPhysicalDevice passed to kstInitFramework");
    }
    if (device == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkDevice passed to kstInitFramework");
    }
    if (queue == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkQueue passed to kstInitFramework");
    }
    if (config.swapchainHandle == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkSwapchainKHR passed to kstInitFramework");
    }
    // Zero is tested before the minimum size so that it gets its own message: 0x600 is reported as
    // invalid, 100x600 as too small.
    if (config.imageExtent.width == 0 || config.imageExtent.height == 0) {
        KST_ERROR("Invalid VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent");
    }
    // Either side alone is enough to fail, and the bound itself passes: 128x128 is accepted,
    // 127x1080 is not.
    if (config.imageExtent.width < 128u || config.imageExtent.height < 128u) {
        KST_ERROR("VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent are too small "
                  "(less than 128)");
    }
    if (config.swapchainImages.empty()) {
        KST_ERROR("No data about swapchain images passed to kstInitFramework through "
                  "KstSwapchainConfig::swapchainImages");
    }
    // Colour handles are checked for all images before any format or usage. If image 0 has no
    // format and image 1 has no colour handle, the message is about image 1.
    for (std::size_t i = 0; i < config.swapchainImages.size(); ++i) {
        if (config.swapchainImages[i].colorAttachmentImageDetails.imageHandle == VK_NULL_HANDLE) {
            KST_ERROR("No/invalid color attachment image details passed to kstInitFramework through "
                      "KstSwapchainConfig::swapchainImages[" +
                      std::to_string(i) + "]::colorAttachmentImageDetails");
        }
    }
    for (std::size_t i = 0; i < config.swapchainImages.size(); ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            const KstSwapchainImageDetails& details = config.swapchainImages[i].imageDetails[j];
            // A null handle marks a slot that is not used, such as a missing depth image, so its
            // other members are not looked at.
            if (details.imageHandle == VK_NULL_HANDLE) {
                continue;
            }
            if (details.imageFormat == VK_FORMAT_UNDEFINED) {
                KST_ERROR("Invalid VkFormat passed to kstInitFramework through " + imageDetailsPath(i, j) +
                          "::imageFormat");
            }
            // Usage must not be empty because isDepthAttachment decides the role of the image from
            // it; zero would silently make a depth image count as colour.
            if (details.imageUsage == 0) {
                KST_ERROR("Invalid VkImageUsageFlags passed to kstInitFramework through " + imageDetailsPath(i, j) +
                          "::imageUsage");
            }
        }
    }
}

// Usage decides, not the format. The test is on one bit, so an image that is also sampled or
// copied from still counts as a depth attachment.
bool isDepthAttachment(const KstSwapchainImageDetails& details) {
    return (details.imageUsage & VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0;
}

// Both kinds start from an undefined layout, which lets the driver discard the old contents; that
// fits because the load operation clears them anyway. Colour is stored and left in the present
// layout, so no barrier is needed between the render pass and the present. Depth is not kept after
// the pass.
vk::AttachmentDescription attachmentDescriptionFor(const KstSwapchainImageDetails& details) {
    const bool depth = isDepthAttachment(details);
    return vk::AttachmentDescription(
        {}, static_cast<vk::Format>(details.imageFormat), vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
        depth ? vk::AttachmentStoreOp::eDontCare : vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare,
        vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
        depth ? vk::ImageLayout::eDepthStencilAttachmentOptimal : vk::ImageLayout::ePresentSrcKHR);
}

// The pointers belong to this instance, so they are fetched again on each initialisation, and
// before createDebugMessenger, which tests them and calls through them.
void loadDebugUtilsEntryPoints(VkInstance instance) {
    kstState.debugUtils.vkCreateDebugUtilsMessengerEXT = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    kstState.debugUtils.vkDestroyDebugUtilsMessengerEXT = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
}

void createDebugMessenger() {
    // Without the extension enabled the entry points are null, and calling them would crash instead of failing.
    if (kstState.debugUtils.vkCreateDebugUtilsMessengerEXT == nullptr ||
        kstState.debugUtils.vkDestroyDebugUtilsMessengerEXT == nullptr) {
        // An exception is thrown here instead of KST_ERROR, so this failure writes no ERROR line
        // of its own.
        throw vk::ExtensionNotPresentError("vk::Instance::createDebugUtilsMessengerEXT");
    }
    // Verbose messages are not subscribed to, and only the validation type is asked for, so
    // general and performance messages do not reach the callback.
    const vk::DebugUtilsMessengerCreateInfoEXT createInfo(
        {},
        vk::DebugUtilsMessageSeverityFlagBitsEXT::eInfo | vk::DebugUtilsMessageSeverityFlagBitsEXT::eWarning |
            vk::DebugUtilsMessageSeverityFlagBitsEXT::eError,
        vk::DebugUtilsMessageTypeFlagBitsEXT::eValidation, &kstDebugMessengerCallback);
    const vk::DebugUtilsMessengerEXT messenger =
        kstState.instance.createDebugUtilsMessengerEXT(createInfo, nullptr, kstState.debugUtils);
    // The deleter keeps the instance handle and destroys the messenger through it, so the
    // application must keep the instance alive until kstDestroyFramework has returned.
    kstState.debugMessenger = KstUniqueDebugMessenger(
        messenger, vk::ObjectDestroy<vk::Instance, KstDebugUtilsDispatch>(kstState.instance, nullptr,
                                                                          kstState.debugUtils));
}

// A mismatch is reported but changes nothing: configured at 1280x720 on a surface of 1920x1080,
// the framework warns and goes on rendering at 1280x720. It reads the surface, physical device and
// extent from kstState, so these must be stored first.
void warnAboutExtentMismatch() {
    const vk::SurfaceCapabilitiesKHR capabilities =
        kstState.physicalDevice.getSurfaceCapabilitiesKHR(kstState.surface);
    const vk::Extent2D configured = kstState.imageExtent;
    const vk::Extent2D current = capabilities.currentExtent;
    if (configured.width != current.width || configured.height != current.height) {
        KST_WARNING("Swapchain config's extents[" + std::to_string(configured.width) + "x" +
                    std::to_string(configured.height) + "] do not match the surface capabilities' extents[" +
                    std::to_string(current.width) + "x" + std::to_string(current.height) + "]");
    }
}

// What the render pass needs to know about its attachments. Each reference holds an index into
// descriptions, and that order must equal the order of the views in a framebuffer. An empty
// depthReferences means that there is no depth attachment.
struct AttachmentLayout {
    std::vector<vk::AttachmentDescription> descriptions;
    std::vector<vk::AttachmentReference> colorReferences;
    std::vector<vk::AttachmentReference> depthReferences;
};

// The view covers mip level 0 and array layer 0 only, which matches the single layer of the
// framebuffers. A depth image is viewed through its depth aspect alone, even if its format has
// stencil bits too.
vk::UniqueImageView createAttachmentView(const KstSwapchainImageDetails& details) {
    const vk::ImageAspectFlags aspect =
        isDepthAttachment(details) ? vk::ImageAspectFlagBits::eDepth : vk::ImageAspectFlagBits::eColor;
    const vk::ImageViewCreateInfo createInfo({}, details.imageHandle, vk::ImageViewType::e2D,
                                             static_cast<vk::Format>(details.imageFormat), vk::ComponentMapping(),
                                             vk::ImageSubresourceRange(aspect, 0, 1, 0, 1));
    // The deleter stores its own copy of the device handle, so the view is destroyed on the device
    // that made it even if kstState.device is set to another one later.
    return vk::UniqueImageView(kstState.device.createImageView(createInfo),
                               vk::ObjectDestroy<vk::Device, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(kstState.device));
}

std::string validity(bool valid) { return valid ? "valid" : "invalid"; }

// Every entry must match entry 0 in attachments, formats and usage, because one render pass serves them all.
AttachmentLayout createImageViewsAndAttachments() {
    // Views are written by index while clear values are appended, so the caller must have resized
    // imageViews to the number of images and emptied clearValues. Both lists then line up with
    // swapchainImages.
    AttachmentLayout layout;
    const std::vector<KstSwapchainFramebufferComposition>& images = kstState.swapchainImages;
    const bool firstHasDepth = images[0].depthAttachmentImageDetails.imageHandle != VK_NULL_HANDLE;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Colour goes first, so k is 0 for colour and 1 for depth in the loop below. Views, clear
        // values and descriptions all inherit this order.
        std::vector<const KstSwapchainImageDetails*> attachments{&images[i].colorAttachmentImageDetails};
        const bool hasDepth = images[i].depthAttachmentImageDetails.imageHandle != VK_NULL_HANDLE;
        if (hasDepth) {
            attachments.push_back(&images[i].depthAttachmentImageDetails);
        }
        // This has to come before the comparison below: if only a later image had depth, its
        // format would be compared with the unused depth slot of image 0.
        if (hasDepth != firstHasDepth) {
            KST_ERROR("If one KstSwapchainFramebufferComposition entry has a valid depth image handle set, all other "
                      "KstSwapchainFramebufferComposition entries must have valid depth image handles set, too. "
                      "However, swapchainImages[0] has a " +
                      validity(firstHasDepth) + " handle, while swapchainImages[" + std::to_string(i) +
                      "]  has a " + validity(hasDepth) + " handle");
        }
        kstState.clearValues.emplace_back();
        for (std::size_t k = 0; k < attachments.size(); ++k) {
            const KstSwapchainImageDetails& details = *attachments[k];
            // Image 0 is compared with itself in the first round and so passes; from then on it is
            // the reference for the others.
            const KstSwapchainImageDetails& first = images[0].imageDetails[k];
            const std::string element = "element[" + std::to_string(i) + ", " + std::to_string(k) + "]";
            if (details.imageFormat != first.imageFormat) {
                KST_ERROR("Corresponding KstSwapchainImageDetails::imageFormat entries must be set to the same "
                          "formats! However, " +
                          element + " is set to " + vk::to_string(static_cast<vk::Format>(details.imageFormat)) +
                          ", while element[0, " + std::to_string(k) + "] is set to " +
                          vk::to_string(static_cast<vk::Format>(first.imageFormat)));
            }
            if (details.imageUsage != first.imageUsage) {
                KST_ERROR("Corresponding KstSwapchainImageDetails::imageUsage entries must be set to the same "
                          "values! However, " +
                          element + " is set to " + vk::to_string(vk::ImageUsageFlags(details.imageUsage)) +
                          ", while element[0, " + std::to_string(k) + "] is set to " +
                          vk::to_string(vk::ImageUsageFlags(first.imageUsage)));
            }
            kstState.imageViews[i].push_back(createAttachmentView(details));
            // Descriptions come from image 0 alone. With three images that have colour and depth,
            // six views are made but just two descriptions: colour at index 0 and depth at index
            // 1.
            if (i == 0) {
                const auto attachmentIndex = static_cast<std::uint32_t>(layout.descriptions.size());
                layout.descriptions.push_back(attachmentDescriptionFor(details));
                if (isDepthAttachment(details)) {
                    layout.depthReferences.emplace_back(attachmentIndex, vk::ImageLayout::eDepthStencilAttachmentOptimal);
                } else {
                    layout.colorReferences.emplace_back(attachmentIndex, vk::ImageLayout::eColorAttachmentOptimal);
                }
            }
            // The C and C++ clear values are separate union types with the same layout, so the
            // bits are copied; std::bit_cast refuses to compile if their sizes ever differ.
            kstState.clearValues[i].push_back(std::bit_cast<vk::ClearValue>(details.clearValue));
        }
    }
    return layout;
}

// Returns the dependency into subpass 0 and the one out of it, and also stores the masks of the
// first in kstState, where the frame cycle reads them. kstWaitForNextSwapchainImage cannot run
// usefully before this has filled the wait stages.
std::array<vk::SubpassDependency, 2> subpassDependencies(bool withDepth) {
    using Stage = vk::PipelineStageFlagBits;
    using Access = vk::AccessFlagBits;
    // Colour output chains this dependency to the frame-start wait on the acquire semaphore, which the
    // image's layout transition must follow; transfer covers uploads made before the frame.
    vk::PipelineStageFlags srcStages = Stage::eTransfer | Stage::eColorAttachmentOutput;
    // Fragment shaders are included so that textures and buffers written by earlier transfers are
    // visible when the pass samples them.
    vk::PipelineStageFlags dstStages = Stage::eFragmentShader | Stage::eColorAttachmentOutput;
    vk::AccessFlags srcAccess = Access::eTransferWrite;
    vk::AccessFlags dstAccess = Access::eShaderRead | Access::eColorAttachmentWrite;
    // The clear of the depth image happens in the early tests and its last writes in the late
    // tests. Naming both on both sides makes the clear wait for depth writes of earlier work,
    // which matters when images share one depth buffer.
    if (withDepth) {
        srcStages |= Stage::eEarlyFragmentTests | Stage::eLateFragmentTests;
        dstStages |= Stage::eEarlyFragmentTests | Stage::eLateFragmentTests;
        srcAccess |= Access::eDepthStencilAttachmentWrite;
        dstAccess |= Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite;
    }
    kstState.externalSrcStageMask = srcStages;
    kstState.externalDstStageMask = dstStages;
    kstState.externalSrcAccessMask = srcAccess;
    kstState.externalDstAccessMask = dstAccess;
    // The second dependency names no destination access, as nothing later in the command buffer
    // reads the image; the semaphore signalled before the present makes the colour writes
    // available to it.
    return {vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, srcStages, dstStages, srcAccess, dstAccess, {}),
            vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, Stage::eColorAttachmentOutput, Stage::eBottomOfPipe,
                                  Access::eColorAttachmentWrite, {}, {})};
}

// The subpass points into layout, which therefore has to live until the render pass is created.
// hasDepthAttachment must be set beforehand, because it selects the dependency masks while layout
// selects the attachments, and the two have to agree.
void createRenderPass(const AttachmentLayout& layout) {
    const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, layout.colorReferences, {},
                                         layout.depthReferences.empty() ? nullptr : &layout.depthReferences[0], {});
    const std::array<vk::SubpassDependency, 2> dependencies = subpassDependencies(kstState.hasDepthAttachment);
    kstState.renderPass =
        kstState.device.createRenderPassUnique(vk::RenderPassCreateInfo({}, layout.descriptions, subpass, dependencies));
}

// Makes one framebuffer per entry of imageViews, in the same order, so the acquired image index
// picks the right one. It appends, so callers empty the list first, and it needs the render pass
// to exist.
void createFramebuffers() {
    for (const std::vector<vk::UniqueImageView>& views : kstState.imageViews) {
        std::vector<vk::ImageView> attachments;
        // The framebuffer takes plain handles and does not own the views; they must stay alive as
        // long as it does.
        for (const vk::UniqueImageView& view : views) {
            attachments.push_back(*view);
        }
        kstState.framebuffers.push_back(kstState.device.createFramebufferUnique(vk::FramebufferCreateInfo(
            {}, *kstState.renderPass, attachments, kstState.imageExtent.width, kstState.imageExtent.height, 1)));
    }
}

void createSynchronisationObjects() {
    // The acquire signals the first semaphore and the frame-start submission waits on it. The last
    // submission of the frame signals the second, which the present waits on, together with the
    // fence. A new semaphore is unsignalled, as an acquire requires.
    for (int frame = 0; frame < KST_CONCURRENT_FRAMES; ++frame) {
        kstState.imageAvailableSemaphores[frame] = kstState.device.createSemaphoreUnique({});
        kstState.renderFinishedSemaphores[frame] = kstState.device.createSemaphoreUnique({});
        // The fence starts signalled so that the first frame does not wait forever.
        kstState.inFlightFences[frame] = kstState.device.createFenceUnique({vk::FenceCreateFlagBits::eSignaled});
    }
}

}  // namespace

// The application must enable these extensions when it creates the instance, or
// createDebugMessenger throws. The array is static, so the returned pointer stays valid; count is
// written without a test and must not be null.
const char* const* kstGetRequiredInstanceExtensions(uint32_t* count) {
    static const char* const extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    *count = 1;
    return extensions;
}

// Stores the handles, then builds what depends on them in order: messenger, views, render pass,
// framebuffers, synchronisation objects, pipeline system, command pool. Failures leave as
// exceptions, so the return value is true whenever there is one.
bool kstInitFramework(VkInstance instance, VkSurfaceKHR surface, VkPhysicalDevice physicalDevice, VkDevice device,
                      VkQueue queue, uint32_t queueFamilyIndex, const KstSwapchainConfig& config) {
    // Runs before anything is stored, so rejected arguments leave the state as it was.
    validateInitArguments(instance, surface, physicalDevice, device, queue, config);

    kstState.instance = instance;
    kstState.surface = surface;
    kstState.physicalDevice = physicalDevice;
    kstState.device = device;
    kstState.queue = queue;
    kstState.swapchain = config.swapchainHandle;
    kstState.imageExtent = config.imageExtent;
    kstState.swapchainImages = config.swapchainImages;
    // Handle values of resources destroyed on an earlier device may come back on this one.
    kstState.destroyedBuffers.clear();
    kstState.destroyedImages.clear();

    loadDebugUtilsEntryPoints(instance);
    // Created ahead of the other Vulkan objects so that validation messages about making them
    // already reach the callback.
    createDebugMessenger();
    warnAboutExtentMismatch();

    // Lists left by an earlier initialisation are dropped so that index i always means swapchain image i.
    kstState.framebuffers.clear();
    kstState.imageViews.clear();
    kstState.clearValues.clear();
    kstState.imageViews.resize(kstState.swapchainImages.size());
    const AttachmentLayout layout = createImageViewsAndAttachments();
    // Taken from the usage flags found in the layout, and needed by createRenderPass on the next
    // line.
    kstState.hasDepthAttachment = !layout.depthReferences.empty();
    createRenderPass(layout);
    createFramebuffers();
    createSynchronisationObjects();

    // No image has been presented yet, so there is no frame to wait for when one is first
    // acquired. The counter starts at -1 because kstWaitForNextSwapchainImage increments it before
    // use, which makes the first frame 0.
    kstState.imagesInFlight.assign(kstState.framebuffers.size(), -1);
    kstState.frameCounter = -1;
    kstState.frameIndex = -1;
    kstState.currentImageIndex = 0;
    kstState.imageAcquired = false;
    kstState.swapchainOutOfDate = false;

    kstInitializePipelineSystem();

    // Command buffers from a pool may only be submitted to queues of the pool's family.
    kstState.commandPool = kstState.device.createCommandPoolUnique(
        vk::CommandPoolCreateInfo(vk::CommandPoolCreateFlagBits::eTransient, queueFamilyIndex));
    // An exception in any step above skips this line, so after a failed first initialisation
    // kstRequireInitialized still raises its error.
    kstState.initialized = true;
    return true;
}

// Does not call kstRequireInitialized, so it also works on a partly filled state; resetting an
// empty handle does nothing. The application has to keep device and instance alive until this
// returns. The stored device handle is not cleared.
void kstDestroyFramework() {
    // Teardown also cleans up after a failed initialisation, which may not have stored a device yet.
    if (kstState.device) {
        // The GPU may still be using the objects destroyed below, so all submitted work has to end
        // first.
        kstState.device.waitIdle();
    }
    kstState.initialized = false;
    // Each command buffer is given back to its pool when its handle is destroyed, so the buffers
    // have to go before commandPool is reset.
    while (!kstState.commandBuffers.empty()) {
        kstState.commandBuffers.pop_front();
    }
    kstState.renderPassOpen = false;
    kstReleasePipelineLayouts();
    kstState.commandPool.reset();
    kstReleaseDefaultPipelineAndCompiler();
    kstState.imagesInFlight.clear();
    for (int frame = 0; frame < KST_CONCURRENT_FRAMES; ++frame) {
        kstState.inFlightFences[frame].reset();
        kstState.renderFinishedSemaphores[frame].reset();
        kstState.imageAvailableSemaphores[frame].reset();
    }
    // Users go before what they use: framebuffers refer to the render pass and the views.
    kstState.framebuffers.clear();
    kstState.renderPass.reset();
    kstState.imageViews.clear();
    // Goes last so that validation messages about the destruction above are still printed and
    // counted.
    kstState.debugMessenger.reset();
}

// Swaps in the images of a new swapchain while the render pass, synchronisation objects and
// command pool stay. Call it between frames: a successful acquire resets the frame's fence and
// only the present submits it again, so a call in between would wait below forever. After a
// suboptimal acquire the frame has to be presented first.
void kstReplaceSwapchain(const KstSwapchainConfig& config) {
    kstRequireInitialized();
    if (config.swapchainHandle == VK_NULL_HANDLE) {
        KST_ERROR("Invalid VkSwapchainKHR passed to kstReplaceSwapchain");
    }
    // Only zero is refused, without the minimum of 128 that kstInitFramework applies, so a window
    // shrunk to 100x80 is accepted here.
    if (config.imageExtent.width == 0 || config.imageExtent.height == 0) {
        KST_ERROR("Invalid VkExtent2D passed to kstReplaceSwapchain through KstSwapchainConfig::imageExtent");
    }
    if (config.swapchainImages.empty()) {
        KST_ERROR("No data about swapchain images passed to kstReplaceSwapchain through "
                  "KstSwapchainConfig::swapchainImages");
    }
    // Comparing the first entries is enough at this point, as createImageViewsAndAttachments later
    // holds the other new images against the new first one.
    const KstSwapchainFramebufferComposition previous = kstState.swapchainImages[0];
    const KstSwapchainFramebufferComposition& next = config.swapchainImages[0];
    for (std::size_t k = 0; k < 2; ++k) {
        // The render pass was made for the first swapchain's attachments and is kept.
        const bool hadAttachment = previous.imageDetails[k].imageHandle != VK_NULL_HANDLE;
        const bool hasAttachment = next.imageDetails[k].imageHandle != VK_NULL_HANDLE;
        // Format and usage count only if the slot is in use. Going from a UNORM to an sRGB colour
        // format raises the error, as does adding or dropping depth; the old swapchain is then
        // still in place, since nothing has been overwritten yet.
        if (hadAttachment != hasAttachment || (hasAttachment && (next.imageDetails[k].imageFormat !=
                                                                     previous.imageDetails[k].imageFormat ||
                                                                 next.imageDetails[k].imageUsage !=
                                                                     previous.imageDetails[k].imageUsage))) {
            KST_ERROR("The swapchain passed to kstReplaceSwapchain must have the attachments, formats and usage of "
                      "the one passed to kstInitFramework");
        }
    }
    // Views and framebuffers of the old images may still be used by submitted frames; each frame's fence
    // covers all of its work, and waiting for it is far cheaper than waiting for the whole device.
    for (const vk::UniqueFence& fence : kstState.inFlightFences) {
        const vk::Fence frameFence = *fence;
        // The result is dropped on purpose, so a failed wait does not stop the replacement. After
        // an out-of-date acquire the fence is still signalled and the wait returns at once.
        static_cast<void>(kstState.device.waitForFences(1, &frameFence, VK_TRUE, UINT64_MAX));
    }
    kstState.swapchain = config.swapchainHandle;
    kstState.imageExtent = config.imageExtent;
    kstState.swapchainImages = config.swapchainImages;
    // Framebuffers are cleared before the views they refer to. Clearing all three lists also
    // matters because the functions below append, and old entries would shift the image indices.
    kstState.framebuffers.clear();
    kstState.imageViews.clear();
    kstState.clearValues.clear();
    kstState.imageViews.resize(kstState.swapchainImages.size());
    // The returned layout is not needed, as the render pass already exists; the call is made for
    // the views and clear values it puts into kstState.
    createImageViewsAndAttachments();
    createFramebuffers();
    // The new swapchain may have a different number of images, and none of them has been presented
    // by a frame.
    kstState.imagesInFlight.assign(kstState.framebuffers.size(), -1);
    kstState.imageAcquired = false;
    kstState.swapchainOutOfDate = false;
}

// Answers null before kstInitFramework has stored a device, and still gives the old handle after
// kstDestroyFramework, so a non-null answer does not prove that the framework is initialised.
VkDevice kstGetDevice() { return kstState.device; }

VkPhysicalDevice kstGetPhysicalDevice() { return kstState.physicalDevice; }

// The # operator turns the argument into text as written, so case and name cannot drift apart. Two
// enumerators with the same value cannot both be listed, because duplicate case labels do not
// compile.
#define KST_RESULT_NAME(result) \
    case result:                \
        return #result;

const char* kstResultToString(VkResult result) {
    switch (result) {
        KST_RESULT_NAME(VK_SUCCESS)
        KST_RESULT_NAME(VK_NOT_READY)
        KST_RESULT_NAME(VK_TIMEOUT)
        KST_RESULT_NAME(VK_EVENT_SET)
        KST_RESULT_NAME(VK_EVENT_RESET)
        KST_RESULT_NAME(VK_INCOMPLETE)
        KST_RESULT_NAME(VK_ERROR_OUT_OF_HOST_MEMORY)
        KST_RESULT_NAME(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        KST_RESULT_NAME(VK_ERROR_INITIALIZATION_FAILED)
        KST_RESULT_NAME(VK_ERROR_DEVICE_LOST)
        KST_RESULT_NAME(VK_ERROR_MEMORY_MAP_FAILED)
        KST_RESULT_NAME(VK_ERROR_LAYER_NOT_PRESENT)
        KST_RESULT_NAME(VK_ERROR_EXTENSION_NOT_PRESENT)
        KST_RESULT_NAME(VK_ERROR_FEATURE_NOT_PRESENT)
        KST_RESULT_NAME(VK_ERROR_INCOMPATIBLE_DRIVER)
        KST_RESULT_NAME(VK_ERROR_TOO_MANY_OBJECTS)
        KST_RESULT_NAME(VK_ERROR_FORMAT_NOT_SUPPORTED)
        KST_RESULT_NAME(VK_ERROR_FRAGMENTED_POOL)
        KST_RESULT_NAME(VK_ERROR_UNKNOWN)
        KST_RESULT_NAME(VK_SUBOPTIMAL_KHR)
        KST_RESULT_NAME(VK_THREAD_IDLE_KHR)
        KST_RESULT_NAME(VK_THREAD_DONE_KHR)
        KST_RESULT_NAME(VK_OPERATION_DEFERRED_KHR)
        KST_RESULT_NAME(VK_OPERATION_NOT_DEFERRED_KHR)
        KST_RESULT_NAME(VK_PIPELINE_COMPILE_REQUIRED_EXT)
        KST_RESULT_NAME(VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS)
        KST_RESULT_NAME(VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT)
        KST_RESULT_NAME(VK_ERROR_NOT_PERMITTED_EXT)
        KST_RESULT_NAME(VK_ERROR_FRAGMENTATION)
        KST_RESULT_NAME(VK_ERROR_INVALID_DRM_FORMAT_MODIFIER_PLANE_LAYOUT_EXT)
        KST_RESULT_NAME(VK_ERROR_INVALID_EXTERNAL_HANDLE)
        KST_RESULT_NAME(VK_ERROR_OUT_OF_POOL_MEMORY)
        KST_RESULT_NAME(VK_ERROR_INVALID_SHADER_NV)
        KST_RESULT_NAME(VK_ERROR_VALIDATION_FAILED_EXT)
        KST_RESULT_NAME(VK_ERROR_INCOMPATIBLE_DISPLAY_KHR)
        KST_RESULT_NAME(VK_ERROR_OUT_OF_DATE_KHR)
        KST_RESULT_NAME(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
        KST_RESULT_NAME(VK_ERROR_SURFACE_LOST_KHR)
        default:
            break;
    }
    // A value without a name is returned as its number. The text lives in one static string, so
    // the pointer is good only until the next unnamed result; named results are literals and stay
    // valid.
    static std::string unnamedResult;
    unnamedResult = std::to_string(static_cast<int>(result));
    return unnamedResult.c_str();
}

#undef KST_RESULT_NAME

// Prints one validation message and counts it if it is a warning or an error. It returns VK_FALSE
// on every path, which tells the layer to let the Vulkan call that caused the message go ahead.
VKAPI_ATTR VkBool32 VKAPI_CALL kstDebugMessengerCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                          VkDebugUtilsMessageTypeFlagsEXT /*types*/,
                                                          const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                          void* /*userData*/) {
    const char* prefix = nullptr;
    bool isProblem = false;
    // The most severe bit is tested first and decides both the prefix and whether the message
    // counts as a problem.
    if ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0) {
        prefix = "\nERROR:   messageIdNumber[";
        isProblem = true;
    } else if ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) != 0) {
        prefix = "\nWARNING: messageIdNumber[";
        isProblem = true;
    } else if ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT) != 0) {
        prefix = "\nINFO:    messageIdNumber[";
    } else if ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT) != 0) {
        prefix = "\nVERBOSE: messageIdNumber[";
    }
    // With none of the four severity bits set there is no prefix, and the message is neither
    // printed nor counted.
    if (prefix == nullptr) {
        return VK_FALSE;
    }
    if (isProblem) {
        ++kstState.validationProblemCount;
    }
    // The id name is optional in the callback data, and streaming a null pointer would silence std::cout for good.
    const char* idName = callbackData->pMessageIdName != nullptr ? callbackData->pMessageIdName : "";
    // std::endl flushes, so the message is out even if the process crashes right after the faulty
    // call.
    std::cout << prefix << callbackData->messageIdNumber << "], messageIdName[" << idName << "], message["
              << callbackData->pMessage << "]" << std::endl;
    return VK_FALSE;
}
