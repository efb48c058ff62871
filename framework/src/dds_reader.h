#pragma once
// A DDS container parser over bytes in memory: no files, no device, so it can be fuzzed on its own.
// Pixel data is laid out layer by layer, each layer face by face, each face level by level (largest first).
// Formats are Vulkan's numbers. A classic DXT1 file is BC1 RGBA only when its pixel format carries the
// alpha-pixels flag, because opaque encoders use the fourth colour of a block as black; a DX10 BC1 file is
// always RGBA, as the DXGI format decodes punch-through alpha.
#include <vulkan/vulkan_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct DdsImage {
    VkFormat format = VK_FORMAT_UNDEFINED;  // as stored (UNORM or sRGB); UNDEFINED when unknown here
    uint32_t width = 0;                     // of level 0, in texels
    uint32_t height = 0;
    uint32_t levelCount = 1;
    uint32_t faceCount = 1;   // 6 for a cube map
    uint32_t layerCount = 1;  // array layers; a cube-map array has layerCount cubes
    std::span<const std::byte> pixels;  // every layer, face and level, inside the parsed bytes
};

// The image described by the bytes, or nothing when they are not a complete DDS file of a 2D image (array or cube).
// A sound header of an unknown format gives format UNDEFINED and no pixels, as its sizes cannot be checked.
// The result views the bytes, so they must outlive it.
std::optional<DdsImage> parseDdsImage(std::span<const std::byte> bytes);

// The extent of one level (halved per level, never below 1); level must be below image.levelCount.
VkExtent2D ddsLevelExtent(const DdsImage& image, uint32_t level);

// The bytes of one level of one face of one layer; all three must be in range.
std::span<const std::byte> ddsLevelPixels(const DdsImage& image, uint32_t layer, uint32_t face, uint32_t level);

// The sRGB block format the framework reports for a BC1, BC2 or BC3 format, or nothing for any other.
std::optional<VkFormat> ddsSrgbBlockFormat(VkFormat format);
