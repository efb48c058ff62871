/*
 * Fills device-local images from DDS files or from the generated field, and makes the views and
 * the sampler through which shaders read them. Both upload paths take the same route: texels go
 * into host-coherent staging buffers, one command buffer moves each written level from undefined
 * to transfer destination, copies into it and makes it shader-readable, and the staging memory is
 * destroyed only after the submission has been waited for. A DDS texture gets its full mip chain,
 * the field only level 0. The field therefore relies on the sampler reading level 0 alone.
 */
#include "scene/textures.h"

#include "core/asset_path.h"
#include "core/log.h"
#include "geometry/field_texture.h"

#include <kestrel.h>
#include <mxt.h>

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// Each transition describes its barrier twice, first with synchronization2 stages and accesses,
// then with the original flags. An old layout of UNDEFINED lets the driver drop the level's
// contents, which loses nothing because the copy that follows overwrites the whole level. No
// earlier work touches the new image, hence the empty source stage and access.
constexpr MxtLayoutTransition kUndefinedToTransferDestination{
    VK_IMAGE_LAYOUT_UNDEFINED,         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_NONE,
    VK_ACCESS_2_NONE,                  VK_PIPELINE_STAGE_2_COPY_BIT,         VK_ACCESS_2_TRANSFER_WRITE_BIT,
    VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,                                    VK_PIPELINE_STAGE_TRANSFER_BIT,
    VK_ACCESS_TRANSFER_WRITE_BIT};

// Makes the copy's writes available but names no stage that waits for them; the order between
// upload and first use comes from the wait at the end of loadDdsTexture.
constexpr MxtLayoutTransition kTransferDestinationToShaderRead{
    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
    VK_PIPELINE_STAGE_2_COPY_BIT,         VK_ACCESS_2_TRANSFER_WRITE_BIT,
    VK_PIPELINE_STAGE_2_NONE,             VK_ACCESS_2_NONE,
    VK_PIPELINE_STAGE_TRANSFER_BIT,       VK_ACCESS_TRANSFER_WRITE_BIT,
    VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0};

// The generated texture's last transition waits for the fragment shader that samples it.
constexpr MxtLayoutTransition kTransferDestinationToFragmentShaderRead{
    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
    VK_PIPELINE_STAGE_2_COPY_BIT,           VK_ACCESS_2_TRANSFER_WRITE_BIT,
    VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_READ_BIT,
    VK_PIPELINE_STAGE_TRANSFER_BIT,         VK_ACCESS_TRANSFER_WRITE_BIT,
    VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,  VK_ACCESS_SHADER_READ_BIT};

// One level of one layer, the unit every upload step works on.
VkImageSubresourceRange levelOfLayer(uint32_t level, uint32_t layer) {
    // The fields are aspect, first level, level count, first layer, layer count, so both counts
    // are 1.
    return {VK_IMAGE_ASPECT_COLOR_BIT, level, 1, layer, 1};
}

void recordBufferToImageCopy(VkCommandBuffer commandBuffer, VkBuffer buffer, VkImage image, uint32_t level,
                             uint32_t layer, uint32_t width, uint32_t height) {
    // The zeroed bufferOffset, bufferRowLength and bufferImageHeight mean that the data starts at
    // byte 0 and its rows are tightly packed to the extent, so the staging buffer can't carry row
    // padding. The level has to be in TRANSFER_DST_OPTIMAL by the time the copy executes.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, layer, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(commandBuffer, buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

// The view covers every level, so the levels that are never written still need a layout the shader
// accepts; the sampler's maxLod of 0 keeps their undefined contents from being read.
constexpr MxtLayoutTransition kUnwrittenToFragmentShaderRead{
    VK_IMAGE_LAYOUT_UNDEFINED,               VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
    VK_PIPELINE_STAGE_2_NONE,                VK_ACCESS_2_NONE,
    VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, VK_ACCESS_2_SHADER_READ_BIT,
    VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,       0,
    VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,   VK_ACCESS_SHADER_READ_BIT};
}  // namespace

VkImageView createImageView(VkDevice device, VkImage image, VkImageViewType viewType, VkFormat format) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = viewType;
    info.format = format;
    info.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                       VK_COMPONENT_SWIZZLE_A};
    // A cube view needs exactly six layers; any other view type gets one, so an array view made
    // here would show just the first layer.
    const uint32_t layers = viewType == VK_IMAGE_VIEW_TYPE_CUBE ? 6 : 1;
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, 0, layers};
    VkImageView view = VK_NULL_HANDLE;
    mxtCheckAndRequireVulkanSuccess(vkCreateImageView(device, &info, nullptr, &view), "vkCreateImageView",
                                    kSourceMain, __LINE__);
    return view;
}

std::optional<std::string> textureSizeProblem(const std::string& path, VkExtent2D extent, uint32_t largestSide) {
    // A side equal to the limit still fits: with a limit of 16384, 16384 x 16384 passes and 16385
    // x 1 is refused.
    if (extent.width <= largestSide && extent.height <= largestSide) {
        return std::nullopt;
    }
    return "The texture '" + path + "' is " + std::to_string(extent.width) + " x " + std::to_string(extent.height) +
           " texels, larger than this device's images can be (at most " + std::to_string(largestSide) + " x " +
           std::to_string(largestSide) + ").";
}

TextureImage loadDdsTexture(const std::vector<std::string>& paths, VkDevice device, VkQueue queue,
                            VkCommandPool uploadCommandPool) {
    const std::vector<std::string> files = findTextureFiles(paths);
    // The first file alone decides the extent and format of the image that all layers are copied
    // into.
    const KstDdsImageInfo first = kstGetDdsImageInfo(files[0].c_str());
    const auto layers = static_cast<uint32_t>(files.size());
    const VkImageCreateFlags flags = layers == 6 ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0;
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(kstGetPhysicalDevice(), &properties);
    // Vulkan gives cube images a side limit of their own, separate from the one for plain 2D
    // images.
    const uint32_t largestSide =
        layers == 6 ? properties.limits.maxImageDimensionCube : properties.limits.maxImageDimension2D;
    if (const std::optional<std::string> problem = textureSizeProblem(paths[0], first.extent, largestSide)) {
        FATAL(kSourceMain, *problem);
    }
    TextureImage texture;
    texture.image = kstCreateDeviceLocalImageWithBackingMemory(
        first.extent.width, first.extent.height, first.format,
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, layers,
        flags);

    const VkCommandBuffer commandBuffer = mxtBeginOneTimeCommands(device, uploadCommandPool, kSourceMain);
    // For 256 x 64 the full chain has 9 levels: 256 x 64, 128 x 32 and so on down to 4 x 1, 2 x 1
    // and 1 x 1.
    const uint32_t levels = kstFullMipLevelCount(first.extent.width, first.extent.height);
    // The copies run only after submission, so the staging buffers must outlive the recording
    // loops; a cube map with 9 levels gathers 54 of them.
    std::vector<VkBuffer> stagingBuffers;
    for (uint32_t layer = 0; layer < layers; ++layer) {
        const char* file = files[layer].c_str();
        VkExtent2D expected = kstGetDdsImageInfo(file).extent;
        for (uint32_t level = 0; level < levels; ++level) {
            const VkExtent2D actual = kstGetDdsImageLevelInfo(file, level).extent;
            // The copy below uses the file's extent for the image's level, so a level of another
            // size would leave texels unwritten or overrun the level. A mismatch ends the load
            // before that level's staging buffer is made.
            if (actual.width != expected.width || actual.height != expected.height) {
                FATAL(kSourceMain, "kstGetDdsImageLevelInfo for level " + std::to_string(level) +
                                       " returned an image with width=" + std::to_string(actual.width) +
                                       ", height=" + std::to_string(actual.height) +
                                       " instead of the expected width=" + std::to_string(expected.width) +
                                       ", height=" + std::to_string(expected.height) + ".");
            }
            // A side that has reached 1 stays there, as in Vulkan's own mip sizes: 4 x 1 is
            // followed by 2 x 1, not 2 x 0.
            expected.width = std::max(expected.width / 2, 1u);
            expected.height = std::max(expected.height / 2, 1u);
            const VkBuffer staging = kstLoadDdsImageIntoHostCoherentBuffer(file, level);
            stagingBuffers.push_back(staging);
            // Every level of every layer has its own pair of transitions around its copy, so after
            // the loops the whole chain is shader-readable, as a view over all levels needs.
            mxtRecordLayoutTransition(commandBuffer, texture.image, levelOfLayer(level, layer),
                                      kUndefinedToTransferDestination);
            recordBufferToImageCopy(commandBuffer, staging, texture.image, level, layer, actual.width,
                                    actual.height);
            mxtRecordLayoutTransition(commandBuffer, texture.image, levelOfLayer(level, layer),
                                      kTransferDestinationToShaderRead);
        }
    }
    mxtSubmitOneTimeCommandsAndWait(device, queue, uploadCommandPool, commandBuffer, kSourceMain);
    // Destroying these before the wait would take the source away from copies the GPU may still be
    // running.
    for (VkBuffer staging : stagingBuffers) {
        kstDestroyHostCoherentBufferAndItsBackingMemory(staging);
    }
    texture.format = first.format;
    texture.view = createImageView(device, texture.image, layers == 6 ? VK_IMAGE_VIEW_TYPE_CUBE : VK_IMAGE_VIEW_TYPE_2D,
                                   first.format);
    return texture;
}

// The three branches give 12, 16 or 8 bytes per texel; for 1280 x 720 that is 11,059,200,
// 14,745,600 or 7,372,800 bytes. The last branch takes whatever is not one of the first two
// formats, so it doesn't notice a format outside kFieldTextureFormats.
std::vector<uint8_t> packFieldTexels(const std::vector<float>& rgb, VkFormat format) {
    const size_t texels = rgb.size() / 3;
    std::vector<uint8_t> packed;
    // Appends a value's raw bytes in memory order, which for a vec4 is r, g, b, a.
    const auto append = [&packed](const auto& value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        packed.insert(packed.end(), bytes, bytes + sizeof(value));
    };
    if (format == VK_FORMAT_R32G32B32_SFLOAT) {
        packed.resize(rgb.size() * sizeof(float));
        std::memcpy(packed.data(), rgb.data(), packed.size());
    } else if (format == VK_FORMAT_R32G32B32A32_SFLOAT) {
        packed.reserve(texels * 16);
        for (size_t i = 0; i < texels; ++i) {
            append(glm::vec4(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 1.0f));
        }
    } else {
        packed.reserve(texels * 8);
        for (size_t i = 0; i < texels; ++i) {
            // packHalf4x16 puts red in the lowest 16 bits, so on a little-endian host the halves
            // lie in memory as r, g, b, a. The texel (0.5, 0.25, 0) becomes 0x3800, 0x3400,
            // 0x0000, with 0x3C00 for alpha.
            append(glm::packHalf4x16(glm::vec4(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 1.0f)));
        }
    }
    return packed;
}

TextureImage createFieldTexture(VkDevice device, VkQueue queue, VkCommandPool uploadCommandPool,
                                const MxtFormatPropertiesQuery& formats) {
    TextureImage texture;
    // The chosen format drives the image, the packing and the view alike. They must agree, because
    // the copy interprets the staging bytes in the image's format.
    texture.format = mxtSelectFormat({kFieldTextureFormats.begin(), kFieldTextureFormats.end()},
                                     kFieldTextureFeatures, formats, "generated field texture");
    texture.image = kstCreateDeviceLocalImageWithBackingMemory(
        kFieldTextureWidth, kFieldTextureHeight, texture.format,
        VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, 1, 0);

    // Three floats per texel whatever format was chosen, 2,764,800 floats for 1280 x 720;
    // packFieldTexels converts them afterwards.
    std::vector<float> pixels(static_cast<size_t>(kFieldTextureWidth) * kFieldTextureHeight * 3, 0.0f);
    generateFieldTexture(pixels.data(), kFieldTextureWidth, kFieldTextureHeight);
    const std::vector<uint8_t> texels = packFieldTexels(pixels, texture.format);
    const VkDeviceSize size = texels.size();
    const VkBuffer staging = kstCreateHostCoherentBufferWithBackingMemory(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    kstCopyDataIntoHostCoherentBuffer(staging, texels.data(), static_cast<size_t>(size));

    const VkCommandBuffer commandBuffer = mxtBeginOneTimeCommands(device, uploadCommandPool, kSourceMain);
    mxtRecordLayoutTransition(commandBuffer, texture.image, levelOfLayer(0, 0), kUndefinedToTransferDestination);
    recordBufferToImageCopy(commandBuffer, staging, texture.image, 0, 0, kFieldTextureWidth, kFieldTextureHeight);
    mxtRecordLayoutTransition(commandBuffer, texture.image, levelOfLayer(0, 0),
                              kTransferDestinationToFragmentShaderRead);
    const uint32_t levels = kstFullMipLevelCount(kFieldTextureWidth, kFieldTextureHeight);
    // A full chain for 1280 x 720 has 11 levels, as 1280 halves to 1 in ten steps, so this one
    // barrier covers levels 1 to 10. Starting at level 1 matters: an UNDEFINED old layout on level
    // 0 could discard the texels just copied.
    mxtRecordLayoutTransition(commandBuffer, texture.image, {VK_IMAGE_ASPECT_COLOR_BIT, 1, levels - 1, 0, 1},
                              kUnwrittenToFragmentShaderRead);
    mxtSubmitOneTimeCommandsAndWait(device, queue, uploadCommandPool, commandBuffer, kSourceMain);
    kstDestroyHostCoherentBufferAndItsBackingMemory(staging);

    texture.view = createImageView(device, texture.image, VK_IMAGE_VIEW_TYPE_2D, texture.format);
    return texture;
}

VkSampler createTextureSampler(VkDevice device) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.mipLodBias = 0.0f;
    // With anisotropy and comparison off, maxAnisotropy and compareOp are ignored, and with repeat
    // on all axes so is the border colour.
    info.anisotropyEnable = VK_FALSE;
    info.maxAnisotropy = 0.0f;
    info.compareEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_NEVER;
    info.minLod = 0.0f;
    // Together with minLod this clamps the level to 0, so mipmapMode has no effect and the smaller
    // DDS levels are uploaded but not sampled. Raising it would let the field texture's undefined
    // levels be read.
    info.maxLod = 0.0f;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    mxtCheckAndRequireVulkanSuccess(vkCreateSampler(device, &info, nullptr, &sampler), "vkCreateSampler", kSourceMain,
                                    __LINE__);
    return sampler;
}

// The view refers to the image, so it goes first, and the GPU must have finished with both. The
// handles in texture keep their old values, so the caller has to drop them.
void destroyTexture(VkDevice device, const TextureImage& texture) {
    vkDestroyImageView(device, texture.view, nullptr);
    kstDestroyImageAndItsBackingMemory(texture.image);
}
