#include "mxt.h"

#include "core/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace {
// Runs its release when the scope ends, so that every way out of the screenshot frees what it made.
template <typename Release>
class ScopedRelease {
public:
    explicit ScopedRelease(Release release) : release_(std::move(release)) {}
    ~ScopedRelease() { release_(); }
    ScopedRelease(const ScopedRelease&) = delete;
    ScopedRelease& operator=(const ScopedRelease&) = delete;

private:
    Release release_;
};

VkImageMemoryBarrier colorImageBarrier(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                       VkAccessFlags srcAccess, VkAccessFlags dstAccess) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    return barrier;
}

void recordTransferBarrier(VkCommandBuffer commandBuffer, const VkImageMemoryBarrier& barrier) {
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
}

VkImageCreateInfo linearCopyImageInfo(uint32_t width, uint32_t height) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = VK_FORMAT_R8G8B8A8_UNORM;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_LINEAR;
    info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    return info;
}

void recordCopyCommands(VkCommandBuffer commandBuffer, VkImage swapchainImage, VkImage copyImage, uint32_t width,
                        uint32_t height) {
    recordTransferBarrier(commandBuffer,
                          colorImageBarrier(copyImage, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                            0, VK_ACCESS_TRANSFER_WRITE_BIT));
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {width, height, 1};
    vkCmdCopyImage(commandBuffer, swapchainImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, copyImage,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    recordTransferBarrier(commandBuffer,
                          colorImageBarrier(copyImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL,
                                            VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_MEMORY_READ_BIT));
    recordTransferBarrier(commandBuffer, colorImageBarrier(swapchainImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                                           VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                                                           VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_MEMORY_READ_BIT));
}
// Writes every byte or fails with errno set; a write may take only part of what it is given.
bool writeAll(int descriptor, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t done = write(descriptor, bytes, size);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}
}  // namespace

bool mxtIsBlueFirstFormat(VkFormat format) {
    return format == VK_FORMAT_B8G8R8A8_SRGB || format == VK_FORMAT_B8G8R8A8_UNORM ||
           format == VK_FORMAT_B8G8R8A8_SNORM;
}

std::string mxtMakePpmHeader(uint32_t width, uint32_t height) {
    return "P6\n" + std::to_string(width) + "\n" + std::to_string(height) + "\n255\n";
}

std::vector<uint8_t> mxtPackPpmPixels(const uint8_t* texels, uint32_t width, uint32_t height, VkDeviceSize rowPitch,
                                      bool swizzle) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height * 3);
    const uint8_t* row = texels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* texel = row + static_cast<size_t>(x) * 4;
            if (swizzle) {
                pixels.insert(pixels.end(), {texel[2], texel[1], texel[0]});
            } else {
                pixels.insert(pixels.end(), {texel[0], texel[1], texel[2]});
            }
        }
        row += rowPitch;
    }
    return pixels;
}

bool mxtWritePpmFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    // Written beside the target and renamed over it only when complete, so a failed write leaves an earlier
    // screenshot of that name as it was.
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        // A device or folder of that name would be replaced by the rename.
        LOG_ERROR(kSourceUtils, "Could not open the screenshot file '" + path + "' for writing: it is not a regular file");
        return false;
    }
    std::string temporaryPath = path + ".XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());
    if (descriptor < 0) {
        LOG_ERROR(kSourceUtils, "Could not open the screenshot file '" + path + "' for writing: " +
                                    std::strerror(errno));
        return false;
    }
    const std::string header = mxtMakePpmHeader(width, height);
    bool written = writeAll(descriptor, reinterpret_cast<const uint8_t*>(header.data()), header.size()) &&
                   writeAll(descriptor, pixels.data(), pixels.size());
    int writeError = errno;
    // mkstemp makes the file private; a screenshot is as readable as any file the user makes.
    const mode_t mask = umask(0);
    umask(mask);
    if (written && fchmod(descriptor, 0666 & ~mask) != 0) {
        written = false;
        writeError = errno;
    }
    if (close(descriptor) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (written && std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        std::remove(temporaryPath.c_str());
        LOG_ERROR(kSourceUtils, "Could not write the whole screenshot file '" + path + "': " +
                                    std::strerror(writeError));
        return false;
    }
    return true;
}

bool mxtSaveScreenshot(std::string baseName, VkImage swapchainImage, uint32_t width, uint32_t height,
                       VkFormat swapchainFormat, VkDevice device, VkPhysicalDevice physicalDevice, VkQueue queue,
                       uint32_t queueFamilyIndex) {
    // Declared in this order so that the releases run as fence, command buffer, mapping, memory, image, pool.
    VkCommandPool commandPool = VK_NULL_HANDLE;
    ScopedRelease releasePool([&] { vkDestroyCommandPool(device, commandPool, nullptr); });
    VkImage copyImage = VK_NULL_HANDLE;
    ScopedRelease releaseImage([&] { vkDestroyImage(device, copyImage, nullptr); });
    VkDeviceMemory memory = VK_NULL_HANDLE;
    ScopedRelease releaseMemory([&] { vkFreeMemory(device, memory, nullptr); });
    void* mapped = nullptr;
    ScopedRelease releaseMapping([&] {
        if (mapped != nullptr) {
            vkUnmapMemory(device, memory);
        }
    });
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    ScopedRelease releaseCommandBuffer([&] {
        if (commandBuffer != VK_NULL_HANDLE) {
            vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
        }
    });
    VkFence fence = VK_NULL_HANDLE;
    ScopedRelease releaseFence([&] { vkDestroyFence(device, fence, nullptr); });

    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.queueFamilyIndex = queueFamilyIndex;
    if (vkCreateCommandPool(device, &poolInfo, nullptr, &commandPool) != VK_SUCCESS) {
        LOG_ERROR(kSourceUtils, "Could not create a command pool for the screenshot");
        return false;
    }

    VkCommandBufferAllocateInfo allocateInfo{};
    allocateInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocateInfo.commandPool = commandPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    if (!checkVulkanResult(vkAllocateCommandBuffers(device, &allocateInfo, &commandBuffer), kSourceUtils, __LINE__)) {
        commandBuffer = VK_NULL_HANDLE;
        return false;
    }
    VkCommandBufferBeginInfo beginInfo{};
    beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commandBuffer, &beginInfo);
    recordTransferBarrier(commandBuffer, colorImageBarrier(swapchainImage, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                                                           VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                                           VK_ACCESS_MEMORY_READ_BIT, VK_ACCESS_TRANSFER_READ_BIT));

    const VkImageCreateInfo imageInfo = linearCopyImageInfo(width, height);
    if (!checkVulkanResult(vkCreateImage(device, &imageInfo, nullptr, &copyImage), kSourceUtils, __LINE__)) {
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(device, copyImage, &requirements);
    VkMemoryAllocateInfo memoryInfo{};
    memoryInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    memoryInfo.allocationSize = requirements.size;
    memoryInfo.memoryTypeIndex =
        mxtFindMemoryTypeIndex(requirements.memoryTypeBits, physicalDevice,
                               VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!checkVulkanResult(vkAllocateMemory(device, &memoryInfo, nullptr, &memory), kSourceUtils, __LINE__) ||
        !checkVulkanResult(vkBindImageMemory(device, copyImage, memory, 0), kSourceUtils, __LINE__)) {
        return false;
    }

    recordCopyCommands(commandBuffer, swapchainImage, copyImage, width, height);
    vkEndCommandBuffer(commandBuffer);

    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    if (!checkVulkanResult(vkCreateFence(device, &fenceInfo, nullptr, &fence), kSourceUtils, __LINE__)) {
        return false;
    }
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    if (!checkVulkanResult(vkQueueSubmit(queue, 1, &submit, fence), kSourceUtils, __LINE__)) {
        return false;
    }
    if (!checkVulkanResult(vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX), kSourceUtils, __LINE__)) {
        // The copy may still be running, and its command buffer must not be freed under it.
        vkQueueWaitIdle(queue);
        return false;
    }

    VkImageSubresource subresource{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
    VkSubresourceLayout layout{};
    vkGetImageSubresourceLayout(device, copyImage, &subresource, &layout);
    if (!checkVulkanResult(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped), kSourceUtils, __LINE__)) {
        mapped = nullptr;
        return false;
    }
    const uint8_t* texels = static_cast<const uint8_t*>(mapped) + layout.offset;
    const std::vector<uint8_t> pixels =
        mxtPackPpmPixels(texels, width, height, layout.rowPitch, mxtIsBlueFirstFormat(swapchainFormat));
    if (!mxtWritePpmFile(baseName + ".ppm", width, height, pixels)) {
        return false;
    }
    std::cout << "Screenshot saved to disk" << std::endl;
    return true;
}
