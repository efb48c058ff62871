#pragma once
// Textures: DDS files with every mip level in device-local images, and the generated field texture.
// Each upload has its own one-time command buffer and fence, so a texture is complete when it returns.
#include <mxt.h>
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TextureImage {
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
};

// Formats for the generated field texture, best first: the generated three floats, then four floats, then four
// half floats, which every Vulkan device samples with linear filtering.
inline constexpr std::array<VkFormat, 3> kFieldTextureFormats = {
    VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R16G16B16A16_SFLOAT};
// What the field texture's format must support at optimal tiling.
inline constexpr VkFormatFeatureFlags kFieldTextureFeatures =
    VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT |
    VK_FORMAT_FEATURE_TRANSFER_DST_BIT;

// Red-green-blue float texels laid out for format, one of kFieldTextureFormats; an added alpha is 1.
std::vector<uint8_t> packFieldTexels(const std::vector<float>& rgb, VkFormat format);

// The message for a texture whose side exceeds the device's largest image side, or std::nullopt when it fits.
std::optional<std::string> textureSizeProblem(const std::string& path, VkExtent2D extent, uint32_t largestSide);
// Loads one DDS file (or six for a cube map) with its full mip chain; missing files, bad levels and a size
// beyond the device's images are fatal, the last before any image is made.
TextureImage loadDdsTexture(const std::vector<std::string>& paths, VkDevice device, VkQueue queue,
                            VkCommandPool uploadCommandPool);
// The 1280 x 720 grass field with white markings (level 0 only), in the first of kFieldTextureFormats that
// formats reports with kFieldTextureFeatures; fatal when none is.
TextureImage createFieldTexture(VkDevice device, VkQueue queue, VkCommandPool uploadCommandPool,
                                const MxtFormatPropertiesQuery& formats);
// A colour view of every mip level; a failed creation is fatal.
VkImageView createImageView(VkDevice device, VkImage image, VkImageViewType viewType, VkFormat format);
// The one sampler of every texture: linear, repeating, base level only; a failed creation is fatal.
VkSampler createTextureSampler(VkDevice device);
// Destroys the view, then the image and its memory.
void destroyTexture(VkDevice device, const TextureImage& texture);
