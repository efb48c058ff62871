#pragma once
// MXT: small helpers between the game and the Kestrel framework.
// Matrices are glm's: column-major, element [c][r] is column c, row r; vectors are columns.
#include <kestrel.h>

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Vulkan result checks and the process-wide synchronization2 state
// ---------------------------------------------------------------------------------------------

// Logs an ERROR line for a negative result, else an unflushed CHECK line, with the caller's source and line;
// returns whether the result is not negative. It never stops the program.
bool checkVulkanResult(VkResult result, std::string_view source, int line);

// Whether layout transitions go through cmdPipelineBarrier2; false at start, written by the device bootstrap,
// read by the texture uploads.
extern bool synchronization2Enabled;
// vkCmdPipelineBarrier2KHR of the device; null at start, written by the device bootstrap with the flag above.
extern PFN_vkCmdPipelineBarrier2KHR cmdPipelineBarrier2;
// Start values of both; start-up and test fixtures call it.
void resetSynchronization2State();

// For one-time work at start-up, where a null handle would only move the failure elsewhere: a negative result
// is a fatal error (source, line) naming call and the result, as "<call> failed with <result>"; else nothing.
void mxtRequireVulkanSuccess(VkResult result, std::string_view call, std::string_view source, int line);
// The same policy for a call whose result is also logged: checkVulkanResult's line first.
void mxtCheckAndRequireVulkanSuccess(VkResult result, std::string_view call, std::string_view source, int line);

// ---------------------------------------------------------------------------------------------
// Image layout transitions and one-time command buffers
// ---------------------------------------------------------------------------------------------

// One layout transition with its masks for both barrier paths: synchronization2's and the original one's.
struct MxtLayoutTransition {
    VkImageLayout oldLayout;
    VkImageLayout newLayout;
    VkPipelineStageFlags2 sourceStage2;
    VkAccessFlags2 sourceAccess2;
    VkPipelineStageFlags2 destinationStage2;
    VkAccessFlags2 destinationAccess2;
    VkPipelineStageFlags sourceStage;
    VkAccessFlags sourceAccess;
    VkPipelineStageFlags destinationStage;
    VkAccessFlags destinationAccess;
};

// The barrier moving range of image from oldLayout to newLayout, queue families ignored on both sides.
VkImageMemoryBarrier mxtImageBarrier(VkImage image, const VkImageSubresourceRange& range, VkImageLayout oldLayout,
                                     VkImageLayout newLayout, VkAccessFlags sourceAccess,
                                     VkAccessFlags destinationAccess);
// Records transition for range of image: a VkImageMemoryBarrier2 through cmdPipelineBarrier2 when
// synchronization2Enabled, else vkCmdPipelineBarrier with the original masks.
void mxtRecordLayoutTransition(VkCommandBuffer commandBuffer, VkImage image, const VkImageSubresourceRange& range,
                               const MxtLayoutTransition& transition);

// One primary command buffer allocated from pool and begun for a single submission. The allocation's result
// is checked with source's name; any failure is fatal (mxtRequireVulkanSuccess).
VkCommandBuffer mxtBeginOneTimeCommands(VkDevice device, VkCommandPool pool, std::string_view source);
// Ends commandBuffer, submits it alone with a new fence, waits for that without limit, then destroys the fence
// and frees the buffer. Fence, submit and wait results are checked with source's name; any failure is fatal.
void mxtSubmitOneTimeCommandsAndWait(VkDevice device, VkQueue queue, VkCommandPool pool,
                                     VkCommandBuffer commandBuffer, std::string_view source);

// ---------------------------------------------------------------------------------------------
// Memory types and shader files
// ---------------------------------------------------------------------------------------------

// The type kstSelectMemoryType picks (the framework's one rule); a fatal error (Utils) when none qualifies.
uint32_t mxtFindMemoryTypeIndexIn(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                                  VkMemoryPropertyFlags requiredProperties);
// The same over the device's memory properties, read afresh on every call.
uint32_t mxtFindMemoryTypeIndex(uint32_t typeBits, VkPhysicalDevice physicalDevice,
                                VkMemoryPropertyFlags requiredProperties);

// The full path of a project-relative shader file; a fatal error (PathUtils) when it is found nowhere.
std::string mxtFindShaderFile(const std::string& relativePath);
// One list holding the two resolved paths, vertex shader first; fatal like mxtFindShaderFile.
std::vector<std::vector<std::string>> mxtFindShaderFiles(const std::array<std::string, 2>& vertexAndFragment);

// ---------------------------------------------------------------------------------------------
// Formats checked against the device
// ---------------------------------------------------------------------------------------------

// The format properties of the device for one format; tests stand in their own to report formats unsupported.
using MxtFormatPropertiesQuery = std::function<VkFormatProperties(VkFormat)>;

// The index of the first candidate whose optimal-tiling features hold every required bit, or std::nullopt.
std::optional<size_t> mxtChooseFormat(const std::vector<VkFormatProperties>& candidateProperties,
                                      VkFormatFeatureFlags requiredFeatures);
// The query that asks the physical device.
MxtFormatPropertiesQuery mxtDeviceFormatQuery(VkPhysicalDevice physicalDevice);
// query, except that it reports no features at all for the hidden formats.
MxtFormatPropertiesQuery mxtWithoutFormats(MxtFormatPropertiesQuery query, std::vector<VkFormat> hidden);
// The format's name as Vulkan-Hpp writes it ("R32G32B32Sfloat").
std::string mxtFormatName(VkFormat format);
// The first candidate (best first) that query reports with the required features; logs the format when it is
// not the first; a fatal error (Utils) naming purpose when none qualifies.
VkFormat mxtSelectFormat(const std::vector<VkFormat>& candidates, VkFormatFeatureFlags requiredFeatures,
                         const MxtFormatPropertiesQuery& query, const std::string& purpose);

// ---------------------------------------------------------------------------------------------
// Camera: perspective projection and the follow view
// ---------------------------------------------------------------------------------------------

// The eye's offset from the runner, in world units.
inline constexpr glm::vec3 cameraFollowOffset{0.0f, 0.025f, 0.15f};

// A right-handed perspective projection with depth 0 at -near, 1 at -far, and view-space +Y at the top.
glm::mat4 mxtCreatePerspectiveProjection(float fieldOfViewRadians, float aspectRatio, float nearDistance,
                                         float farDistance);

struct MxtFollowView {
    glm::mat4 view{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 eye{0.0f};
};

// The camera behind and above the runner, always looking along -Z; keeps no state.
MxtFollowView mxtComputeFollowView(glm::vec3 runnerPosition, const glm::mat4& projection);

// ---------------------------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------------------------

// Whether the format stores blue first, so its pixels are swizzled into red-green-blue order.
bool mxtIsBlueFirstFormat(VkFormat format);
// The binary PPM header: "P6\n" width "\n" height "\n255\n".
std::string mxtMakePpmHeader(uint32_t width, uint32_t height);
// Packs rows of 4-byte texels, rowPitch bytes apart, into tightly packed red-green-blue bytes.
std::vector<uint8_t> mxtPackPpmPixels(const uint8_t* texels, uint32_t width, uint32_t height, VkDeviceSize rowPitch,
                                      bool swizzle);
// Writes header and pixels to a temporary file beside path and renames it over path when complete; logs an
// ERROR line (Utils) with the system's reason and returns false, leaving path as it was, when it cannot.
bool mxtWritePpmFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
// A swapchain image's pixels on their way into host-visible memory, copied by commands of the frame itself.
struct MxtScreenshotCopy {
    VkDevice device = VK_NULL_HANDLE;
    VkImage image = VK_NULL_HANDLE;          // linear R8G8B8A8, in general layout after the copy
    VkDeviceMemory memory = VK_NULL_HANDLE;  // host-visible and coherent, bound to image
    uint32_t width = 0;
    uint32_t height = 0;
    bool recorded = false;  // the copy commands are in the command buffer
};
// Records on commandBuffer, after the render pass has ended and before the frame is submitted and presented,
// the copy of swapchainImage (in present-source layout, written as colour attachment) into a new linear image;
// the swapchain image is back in present-source layout afterwards. A failed step logs its ERROR line and gives a
// copy that is not recorded.
MxtScreenshotCopy mxtRecordScreenshotCopy(VkCommandBuffer commandBuffer, VkImage swapchainImage, uint32_t width,
                                          uint32_t height, VkDevice device, VkPhysicalDevice physicalDevice);
// Once the frame that recorded the copy has completed: its pixels as mxtPackPpmPixels packs them, and the copy
// released; empty after an ERROR line when the copy was not recorded or cannot be mapped.
std::vector<uint8_t> mxtReadScreenshotPixels(MxtScreenshotCopy& copy, VkFormat swapchainFormat);
// Once the frame that recorded the copy has completed: writes it to baseName + ".ppm", prints "Screenshot saved
// to disk" and releases the copy. Returns false, after an ERROR line, when the copy or the file failed.
bool mxtWriteScreenshot(MxtScreenshotCopy& copy, const std::string& baseName, VkFormat swapchainFormat);
// The same as a PNG file at path, without the message; the caller says where it went.
bool mxtWriteScreenshotPng(MxtScreenshotCopy& copy, const std::string& path, VkFormat swapchainFormat);
// Tightly packed red-green-blue pixels as PNG file bytes; empty when they are not width x height pixels.
std::vector<uint8_t> mxtEncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
// Writes the pixels as a PNG file the way mxtWritePpmFile writes a PPM: whole or not at all, with an ERROR line.
bool mxtWritePngFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
// Destroys the copy's image, then frees its memory; nothing is left to release afterwards.
void mxtReleaseScreenshotCopy(MxtScreenshotCopy& copy);
