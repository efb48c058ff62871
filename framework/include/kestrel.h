#pragma once
// Kestrel: a thin render framework over Vulkan for one window and one swapchain.
// There is one framework instance per process: kstInitFramework once, kstDestroyFramework once.
// Misuse is reported as a framework error: an ERROR line, glfwTerminate(), std::runtime_error(message).
// Failing Vulkan calls raise the Vulkan-Hpp error exceptions.
#include <vulkan/vulkan.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

struct GLFWwindow;

// ---------------------------------------------------------------------------------------------
// Lifecycle and swapchain configuration
// ---------------------------------------------------------------------------------------------

// The number of frames in flight; every per-frame array has this length.
inline constexpr int KST_CONCURRENT_FRAMES = 1;

// One attachment image of one swapchain image; a null imageHandle means the attachment does not exist.
// A plain aggregate so that it can share storage with imageDetails below: write {} for all-null details.
struct KstSwapchainImageDetails {
    VkImage imageHandle;
    VkFormat imageFormat;
    VkImageUsageFlags imageUsage;  // VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT marks a depth attachment
    VkClearValue clearValue;
};

// The attachments of the framebuffer for one swapchain image; also addressable as imageDetails[0..1].
// A new composition has both details all null.
struct KstSwapchainFramebufferComposition {
    union {
        struct {
            KstSwapchainImageDetails colorAttachmentImageDetails;
            KstSwapchainImageDetails depthAttachmentImageDetails;
        };
        KstSwapchainImageDetails imageDetails[2];
    };
    KstSwapchainFramebufferComposition() : imageDetails{} {}
};
static_assert(sizeof(KstSwapchainFramebufferComposition) == 2 * sizeof(KstSwapchainImageDetails));

struct KstSwapchainConfig {
    VkSwapchainKHR swapchainHandle = VK_NULL_HANDLE;
    VkExtent2D imageExtent = {0, 0};
    std::vector<KstSwapchainFramebufferComposition> swapchainImages;  // in acquire-index order
};

// Sets *count to 1 and returns {"VK_EXT_debug_utils"}; callable at any time.
const char* const* kstGetRequiredInstanceExtensions(uint32_t* count);
// Validates the configuration and builds render pass, framebuffers, sync objects, command pool (for
// queueFamilyIndex, the family of queue) and default pipeline; returns true or raises.
bool kstInitFramework(VkInstance instance, VkSurfaceKHR surface, VkPhysicalDevice physicalDevice, VkDevice device,
                      VkQueue queue, uint32_t queueFamilyIndex, const KstSwapchainConfig& config);
// Waits for the device and destroys what the framework made, except registered buffers, images and pipelines.
void kstDestroyFramework();
// Waits for the submitted frames, then builds the image views and framebuffers of a new swapchain whose images have the
// formats and usage of the first one, at any non-zero extent; the application destroys the old swapchain and
// its depth image afterwards. Clears the out-of-date state.
void kstReplaceSwapchain(const KstSwapchainConfig& config);
// The device given to kstInitFramework, or VK_NULL_HANDLE before.
VkDevice kstGetDevice();
// The physical device given to kstInitFramework, or VK_NULL_HANDLE before.
VkPhysicalDevice kstGetPhysicalDevice();
// The enumerant's name, or its decimal text (in a static buffer the next such call overwrites).
const char* kstResultToString(VkResult result);
// The validation-message callback installed by kstInitFramework; prints one line and returns VK_FALSE.
VKAPI_ATTR VkBool32 VKAPI_CALL kstDebugMessengerCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                          VkDebugUtilsMessageTypeFlagsEXT types,
                                                          const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                          void* userData);

// ---------------------------------------------------------------------------------------------
// Frame cycle
// ---------------------------------------------------------------------------------------------

// Waits for the previous frame, acquires the next image; returns the seconds spent. An out-of-date swapchain
// acquires nothing (see kstSwapchainImageAcquired); the frame is then skipped and the swapchain replaced.
double kstWaitForNextSwapchainImage();
// Whether the last kstWaitForNextSwapchainImage acquired an image to record and present.
bool kstSwapchainImageAcquired();
// Whether acquire or present answered out-of-date or suboptimal since the swapchain was last set.
bool kstSwapchainNeedsRecreation();
// Starts a new command buffer (freeing the oldest finished ones) with the render pass begun on the acquired image.
void kstStartRecordingCommands();
// The command buffer being recorded; raises when none was started.
VkCommandBuffer kstGetCurrentCommandBuffer();
// Ends the render pass on the current command buffer, so that commands outside it (a copy of the rendered
// image) can follow before kstEndRecordingCommands; raises when none was started.
void kstEndRenderPass();
// Ends the render pass (unless kstEndRenderPass did) and the current command buffer and submits it; raises
// when none was started.
void kstEndRecordingCommands();
// Signals the end of the frame's work and presents the acquired image.
void kstPresentCurrentSwapchainImage();
// Waits until the work of the last presented frame has completed, so that the host can read what it wrote.
void kstWaitForPresentedFrame();
// The index of the image acquired by the last kstWaitForNextSwapchainImage (0 before).
uint32_t kstGetCurrentSwapchainImageIndex();

// ---------------------------------------------------------------------------------------------
// Buffers and images with their own memory
// ---------------------------------------------------------------------------------------------

// The allowed type (bit set in memoryTypeBits) that has every bit of requiredFlags and the strictly largest
// heap, walking from index 0 so that equal heaps keep the lowest index; nullopt when no type qualifies.
// Every memory-type choice of the program goes through this one rule: no caller tries another type after a
// failed allocation, so the type with the most room wins, and among equal heaps Vulkan's own order of the
// types (fewest extra properties first) decides.
std::optional<uint32_t> kstSelectMemoryType(const VkPhysicalDeviceMemoryProperties& properties,
                                            uint32_t memoryTypeBits, VkMemoryPropertyFlags requiredFlags);
// The number of levels of a full mip chain down to 1x1 for a width x height image, 0 for an empty one.
constexpr uint32_t kstFullMipLevelCount(uint32_t width, uint32_t height) {
    return static_cast<uint32_t>(std::bit_width(std::max(width, height)));
}
// Allocates memory of max(size, requirements.size) from the type kstSelectMemoryType picks for properties;
// the caller binds and frees it.
VkDeviceMemory kstAllocateDeviceMemory(VkDeviceSize size, const VkMemoryRequirements& requirements,
                                       VkMemoryPropertyFlags properties);
// A registered host-visible, host-coherent buffer with its own memory.
VkBuffer kstCreateHostCoherentBufferWithBackingMemory(VkDeviceSize size, VkBufferUsageFlags usage);
// The same, with usage | TRANSFER_DST, filled with size bytes of data.
VkBuffer kstCreateHostCoherentBufferFromData(const void* data, VkDeviceSize size, VkBufferUsageFlags usage);
// Writes size bytes of data at offset into a registered buffer; raises for unknown buffers and copies past the end.
void kstCopyDataIntoHostCoherentBuffer(VkBuffer buffer, VkDeviceSize offset, const void* data, size_t size);
void kstCopyDataIntoHostCoherentBuffer(VkBuffer buffer, const void* data, size_t size);
// Destroys the buffer unless it already destroyed it, then frees its registered memory (warns when there is none).
void kstDestroyHostCoherentBufferAndItsBackingMemory(VkBuffer buffer);
// A registered device-local 2D image with a full mip chain (one level for a depth/stencil attachment that is
// neither sampled nor copied); works before kstInitFramework.
VkImage kstCreateDeviceLocalImageWithBackingMemory(VkPhysicalDevice physicalDevice, VkDevice device, uint32_t width,
                                                   uint32_t height, VkFormat format, VkImageUsageFlags usage);
// The same on the framework's devices, with array layers and create flags.
VkImage kstCreateDeviceLocalImageWithBackingMemory(uint32_t width, uint32_t height, VkFormat format,
                                                   VkImageUsageFlags usage, uint32_t arrayLayers,
                                                   VkImageCreateFlags createFlags);
// Destroys the image unless it already destroyed it, then frees its registered memory (warns when there is none).
void kstDestroyImageAndItsBackingMemory(VkImage image);

// ---------------------------------------------------------------------------------------------
// Graphics pipelines compiled from GLSL at run time, with hot reload
// ---------------------------------------------------------------------------------------------

struct KstGraphicsPipelineConfig {
    const char* vertexShaderPath = nullptr;    // or the GLSL text itself when built from memory
    const char* fragmentShaderPath = nullptr;  // likewise
    std::vector<VkVertexInputBindingDescription> vertexInputBuffers;
    std::vector<VkVertexInputAttributeDescription> inputAttributeDescriptions;
    VkPolygonMode polygonDrawMode = VK_POLYGON_MODE_FILL;
    VkCullModeFlags triangleCullingMode = VK_CULL_MODE_NONE;
    std::vector<VkDescriptorSetLayoutBinding> descriptorLayout;  // the bindings of set 0
    bool enableAlphaBlending = false;
};

// Compiles both stages and builds the pipeline; registers it for hot reload. Raises on compile failure.
VkPipeline kstCreateGraphicsPipeline(const KstGraphicsPipelineConfig& config, bool shadersFromMemory = false);
// Destroys the pipeline in use for this handle at once and forgets the handle.
void kstDestroyGraphicsPipeline(VkPipeline pipeline);
// Binds the newest pipeline built for this handle.
void kstCmdBindPipeline(VkCommandBuffer commandBuffer, VkPipelineBindPoint bindPoint, VkPipeline pipeline);
// Binds the set as set 0 on the current command buffer with the pipeline's layout.
void kstBindDescriptorSetToPipeline(VkDescriptorSet descriptorSet, VkPipeline pipeline);
// The layout of the newest pipeline built for this handle; raises for unknown pipelines.
VkPipelineLayout kstGetLayoutForPipeline(VkPipeline pipeline);
// Takes over the window's key callback (chaining the previous one); a release of key with exactly
// these modifier bits reloads every pipeline.
void kstEnablePipelineHotReloading(GLFWwindow* window, int key, int modifierBits);
// Recompiles every registered pipeline from its files (or its copied sources) and waits for the compiles;
// a pipeline whose shaders fail to compile keeps its previous version, an unreadable file raises.
void kstHotReloadPipelines();
// Reads every registered pipeline's shader files (an unreadable one raises) and starts compiling each
// distinct text once, in a process of its own; the pipelines in use stay until kstFinishPipelineReload.
// Asked while a reload is pending, it only makes one more reload follow that one.
void kstStartPipelineReload();
// Installs a pending reload whose compiles have ended: prints their reports, releases the pipelines the
// previous reload replaced (after waiting for the device), builds the new ones and puts them in use; true
// then. Returns false at once while the compiles run or when no reload is pending. Call it between frames.
bool kstFinishPipelineReload();
// Whether a reload has been started and not yet installed.
bool kstPipelineReloadPending();

// The shader compiler's first compile of each stage builds its built-in tables, tens of milliseconds of one
// core. Made before the window and device, this does that on a thread of its own meanwhile; compiles that
// start before it ends wait for the tables. Destroying it waits for the thread.
class KstShaderCompilerWarmUp {
public:
    KstShaderCompilerWarmUp();
    ~KstShaderCompilerWarmUp();
    KstShaderCompilerWarmUp(const KstShaderCompilerWarmUp&) = delete;
    KstShaderCompilerWarmUp& operator=(const KstShaderCompilerWarmUp&) = delete;

private:
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------------
// DDS images
// ---------------------------------------------------------------------------------------------

struct KstDdsImageInfo {
    VkFormat format = VK_FORMAT_UNDEFINED;  // always the sRGB variant of BC1, BC2 or BC3
    VkExtent2D extent = {0, 0};             // of the requested level, in texels
};

// The format and level-0 extent of a BC1, BC2 or BC3 DDS file; raises for unreadable, malformed or other files.
KstDdsImageInfo kstGetDdsImageInfo(const char* path);
// The same for one mip level; raises as well when the file has no such level.
KstDdsImageInfo kstGetDdsImageLevelInfo(const char* path, uint32_t level);
// A new host-coherent staging buffer holding one level of one face (of layer 0), usable as transfer source;
// the caller destroys it. Raises for the reasons above and for a face the file does not have.
VkBuffer kstLoadDdsImageIntoHostCoherentBuffer(const char* path, uint32_t face, uint32_t level);
VkBuffer kstLoadDdsImageIntoHostCoherentBuffer(const char* path, uint32_t level);
