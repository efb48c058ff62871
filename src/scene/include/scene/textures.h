#pragma once
// Textures: DDS files with every mip level in device-local images, and the generated field texture.
// Each upload has its own one-time command buffer and fence, so a texture is complete when it returns.
#include <vulkan/vulkan.h>

#include <string>
#include <vector>

struct TextureImage {
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

// Loads one DDS file (or six for a cube map) with its full mip chain; missing files and bad levels are fatal.
TextureImage loadDdsTexture(const std::vector<std::string>& paths, VkDevice device, VkQueue queue,
                            VkCommandPool uploadCommandPool);
// The 1280 x 720 grass field with white markings, as an RGB float texture (level 0 only).
TextureImage createFieldTexture(VkDevice device, VkQueue queue, VkCommandPool uploadCommandPool);
// A colour view of every mip level; a failure is logged and gives a null view.
VkImageView createImageView(VkDevice device, VkImage image, VkImageViewType viewType, VkFormat format);
// The one sampler of every texture: linear, repeating, base level only.
VkSampler createTextureSampler(VkDevice device);
// Destroys the view, then the image and its memory.
void destroyTexture(VkDevice device, const TextureImage& texture);
