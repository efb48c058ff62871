#pragma once
// MXT: small helpers between the game and the Kestrel framework.
// Matrices are glm's: column-major, element [c][r] is column c, row r; vectors are columns.
#include <kestrel.h>

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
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

// ---------------------------------------------------------------------------------------------
// Memory types and shader files
// ---------------------------------------------------------------------------------------------

// The first type allowed by typeBits that has every required flag; a fatal error (Utils) when none has.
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
// Copies a presented swapchain image into baseName + ".ppm" and prints "Screenshot saved to disk"; the image is
// back in present-source layout on return. Returns false, after an ERROR line, when a Vulkan step or the file fails.
bool mxtSaveScreenshot(std::string baseName, VkImage swapchainImage, uint32_t width, uint32_t height,
                       VkFormat swapchainFormat, VkDevice device, VkPhysicalDevice physicalDevice, VkQueue queue,
                       uint32_t queueFamilyIndex);
