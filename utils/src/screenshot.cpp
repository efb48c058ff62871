/*
 * Copies a rendered swapchain image into memory the CPU can read, then packs it to RGB and saves
 * it as PPM or PNG. Recording comes first, into the frame's command buffer; reading and writing
 * come after that frame's fence has signalled. An MxtScreenshotCopy carries the image, its memory
 * and the size between the two stages, and the reading step releases them whether it succeeds or
 * not. Both file formats end in the same write-then-rename routine.
 */
#include "mxt.h"

#include "core/log.h"
#include "core/process_signals.h"

// Compiled here with internal linkage, so it cannot meet the asset generator's copy in any program.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <utility>

namespace {
// Level 0 of layer 0, all a swapchain image and the copy have.
VkImageMemoryBarrier colorImageBarrier(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                       VkAccessFlags srcAccess, VkAccessFlags dstAccess) {
    return mxtImageBarrier(image, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}, oldLayout, newLayout, srcAccess, dstAccess);
}

// Linear tiling lays texels out in rows that the CPU can address through the queried row pitch.
// The undefined initial layout is fine because the copy overwrites the whole image.
VkImageCreateInfo linearCopyImageInfo(uint32_t width, uint32_t height) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    // vkCmdCopyImage moves raw bytes without converting formats, so a blue-first swapchain image
    // stays blue-first here and is reordered later while packing.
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

// Must be recorded outside a render pass, with the swapchain image already in the present layout.
// It goes to transfer source and back, so presentation finds it as before, while the copy ends in
// the general layout, which the host may read.
void recordCopyCommands(VkCommandBuffer commandBuffer, VkImage swapchainImage, VkImage copyImage, uint32_t width,
                        uint32_t height) {
    // The copy reads what the render pass wrote, so it waits for colour output. The render pass's last
    // dependency has already made those writes available; this barrier makes them visible to the copy.
    const std::array<VkImageMemoryBarrier, 2> toTransfer = {
        colorImageBarrier(swapchainImage, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, 0,
                          VK_ACCESS_TRANSFER_READ_BIT),
        colorImageBarrier(copyImage, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                          VK_ACCESS_TRANSFER_WRITE_BIT)};
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         0, 0, nullptr, 0, nullptr, static_cast<uint32_t>(toTransfer.size()), toTransfer.data());
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {width, height, 1};
    vkCmdCopyImage(commandBuffer, swapchainImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, copyImage,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // The host reads the copy after the frame's fence; the present waits on a semaphore signalled after this.
    const std::array<VkImageMemoryBarrier, 2> afterCopy = {
        colorImageBarrier(copyImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL,
                          VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT),
        colorImageBarrier(swapchainImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                          VK_ACCESS_TRANSFER_READ_BIT, 0)};
    // The host stage serves the later mapping. Bottom of pipe with no access is enough for the
    // swapchain image, since the semaphore orders the present.
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_HOST_BIT | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0, nullptr,
                         static_cast<uint32_t>(afterCopy.size()), afterCopy.data());
}
// Writes every byte or fails with errno set; a write may take only part of what it is given.
bool writeAll(int descriptor, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t done = write(descriptor, bytes, size);
        if (done < 0) {
            // A signal arrived before any byte was taken, so the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // If 4 of 10 bytes were taken, the next call starts at byte 4 with 6 left.
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}
}  // namespace

// True for formats that store blue in byte 0 and red in byte 2, which tells the packer to swap
// them.
bool mxtIsBlueFirstFormat(VkFormat format) {
    return format == VK_FORMAT_B8G8R8A8_SRGB || format == VK_FORMAT_B8G8R8A8_UNORM ||
           format == VK_FORMAT_B8G8R8A8_SNORM;
}

// An 800 by 600 image gives "P6", "800", "600" and "255" on separate lines, 15 bytes in all; the
// pixel bytes must follow directly.
std::string mxtMakePpmHeader(uint32_t width, uint32_t height) {
    return "P6\n" + std::to_string(width) + "\n" + std::to_string(height) + "\n255\n";
}

// Drops the fourth byte of each texel and the padding at the end of each row. With width 3 and a
// row pitch of 16, each row uses 12 bytes, skips 4 and yields 9.
std::vector<uint8_t> mxtPackPpmPixels(const uint8_t* texels, uint32_t width, uint32_t height, VkDeviceSize rowPitch,
                                      bool swizzle) {
    std::vector<uint8_t> pixels;
    // Widening to size_t before multiplying keeps the product from wrapping at 32 bits.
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
        // Steps by the pitch rather than width * 4, because the driver may pad rows; otherwise the
        // picture would shear.
        row += rowPitch;
    }
    return pixels;
}

namespace {
// Writes the pieces to a temporary file beside path and renames it over path only when complete, so a failed
// write leaves an earlier screenshot of that name as it was.
bool writeWholeFile(const std::string& path, std::initializer_list<std::pair<const uint8_t*, size_t>> pieces) {
    struct stat existing {};
    // A failing stat, as for a name not yet in use, passes on to the creation below.
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        // A device or folder of that name would be replaced by the rename.
        LOG_ERROR(kSourceUtils, "Could not open the screenshot file '" + path + "' for writing: it is not a regular file");
        return false;
    }
    // Sharing the target's folder keeps the rename within one file system. mkstemp replaces the
    // six X characters in place, so the string then holds the real name.
    std::string temporaryPath = path + ".XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());
    // A second stop signal ends the process at once; it removes this file first.
    registerTemporaryFile(descriptor >= 0 ? temporaryPath.c_str() : nullptr);
    if (descriptor < 0) {
        LOG_ERROR(kSourceUtils, "Could not open the screenshot file '" + path + "' for writing: " +
                                    std::strerror(errno));
        return false;
    }
    bool written = true;
    for (const auto& [data, size] : pieces) {
        // After one failure the remaining pieces are skipped, which leaves errno from the failed
        // write.
        written = written && writeAll(descriptor, data, size);
    }
    // Saved now because the calls below may overwrite errno before it is logged.
    int writeError = errno;
    // mkstemp makes the file private; a screenshot is as readable as any file the user makes.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old value is put back at once. A mask of 022
    // gives the file mode 0644.
    umask(mask);
    if (written && fchmod(descriptor, 0666 & ~mask) != 0) {
        written = false;
        writeError = errno;
    }
    // Runs even after a failure so the descriptor is not leaked, but an earlier error keeps its
    // place in the log message.
    if (close(descriptor) != 0 && written) {
        written = false;
        writeError = errno;
    }
    // Rename replaces the old file in one step, so a reader sees either the old picture or the
    // complete new one.
    if (written && std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        std::remove(temporaryPath.c_str());
    }
    // Cleared only once the temporary name has been renamed or its removal tried, so a stop signal
    // before then still finds it.
    registerTemporaryFile(nullptr);
    if (!written) {
        LOG_ERROR(kSourceUtils, "Could not write the whole screenshot file '" + path + "': " +
                                    std::strerror(writeError));
        return false;
    }
    return true;
}

// Callback for stb_image_write; context is the vector that mxtEncodePng passes in.
void appendBytes(void* context, void* data, int size) {
    auto& bytes = *static_cast<std::vector<uint8_t>*>(context);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}
}  // namespace

bool mxtWritePpmFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    // Kept in a named variable because the pieces only point at its bytes.
    const std::string header = mxtMakePpmHeader(width, height);
    return writeWholeFile(path, {{reinterpret_cast<const uint8_t*>(header.data()), header.size()},
                                 {pixels.data(), pixels.size()}});
}

std::vector<uint8_t> mxtEncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> png;
    const int rowBytes = static_cast<int>(width) * 3;
    // The size check comes first, since the encoder trusts the dimensions and would read past a
    // short buffer. Either failure returns an empty vector.
    if (pixels.size() != static_cast<size_t>(rowBytes) * height ||
        stbi_write_png_to_func(appendBytes, &png, static_cast<int>(width), static_cast<int>(height), 3, pixels.data(),
                               rowBytes) == 0) {
        return {};
    }
    return png;
}

bool mxtWritePngFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    const std::vector<uint8_t> png = mxtEncodePng(width, height, pixels);
    if (png.empty()) {
        LOG_ERROR(kSourceUtils, "Could not encode the screenshot '" + path + "' as PNG");
        return false;
    }
    return writeWholeFile(path, {{png.data(), png.size()}});
}

// Needs a command buffer in the recording state. Whatever the outcome, the caller owns the
// returned copy and must pass it to a read, write or release function; recorded is true only when
// every step succeeded.
MxtScreenshotCopy mxtRecordScreenshotCopy(VkCommandBuffer commandBuffer, VkImage swapchainImage, uint32_t width,
                                          uint32_t height, VkDevice device, VkPhysicalDevice physicalDevice) {
    MxtScreenshotCopy copy;
    copy.device = device;
    copy.width = width;
    copy.height = height;
    const VkImageCreateInfo imageInfo = linearCopyImageInfo(width, height);
    if (!checkVulkanResult(vkCreateImage(device, &imageInfo, nullptr, &copy.image), kSourceUtils, __LINE__)) {
        copy.image = VK_NULL_HANDLE;
        return copy;
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(device, copy.image, &requirements);
    VkMemoryAllocateInfo memoryInfo{};
    memoryInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    memoryInfo.allocationSize = requirements.size;
    // Coherent memory lets the CPU see the copied bytes without invalidating the mapped range.
    memoryInfo.memoryTypeIndex =
        mxtFindMemoryTypeIndex(requirements.memoryTypeBits, physicalDevice,
                               VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!checkVulkanResult(vkAllocateMemory(device, &memoryInfo, nullptr, &copy.memory), kSourceUtils, __LINE__)) {
        copy.memory = VK_NULL_HANDLE;
        return copy;
    }
    // On failure the image and memory stay in the result, for the release to free.
    if (!checkVulkanResult(vkBindImageMemory(device, copy.image, copy.memory, 0), kSourceUtils, __LINE__)) {
        return copy;
    }
    recordCopyCommands(commandBuffer, swapchainImage, copy.image, width, height);
    copy.recorded = true;
    return copy;
}

// Call only after the fence of the submission holding the copy has signalled. Returns tightly
// packed RGB, or an empty vector on failure, and releases the copy on every path.
std::vector<uint8_t> mxtReadScreenshotPixels(MxtScreenshotCopy& copy, VkFormat swapchainFormat) {
    if (!copy.recorded) {
        LOG_ERROR(kSourceUtils, "The screenshot copy could not be recorded");
        mxtReleaseScreenshotCopy(copy);
        return {};
    }
    VkImageSubresource subresource{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
    VkSubresourceLayout layout{};
    vkGetImageSubresourceLayout(copy.device, copy.image, &subresource, &layout);
    void* mapped = nullptr;
    if (!checkVulkanResult(vkMapMemory(copy.device, copy.memory, 0, VK_WHOLE_SIZE, 0, &mapped), kSourceUtils,
                           __LINE__)) {
        mxtReleaseScreenshotCopy(copy);
        return {};
    }
    // The first texel may not sit at the start of the memory, so the driver's offset is added.
    const uint8_t* texels = static_cast<const uint8_t*>(mapped) + layout.offset;
    std::vector<uint8_t> pixels =
        mxtPackPpmPixels(texels, copy.width, copy.height, layout.rowPitch, mxtIsBlueFirstFormat(swapchainFormat));
    vkUnmapMemory(copy.device, copy.memory);
    mxtReleaseScreenshotCopy(copy);
    return pixels;
}

bool mxtWriteScreenshot(MxtScreenshotCopy& copy, const std::string& baseName, VkFormat swapchainFormat) {
    // Read beforehand, because reading the pixels releases and resets the copy.
    const uint32_t width = copy.width;
    const uint32_t height = copy.height;
    const std::vector<uint8_t> pixels = mxtReadScreenshotPixels(copy, swapchainFormat);
    const bool written = !pixels.empty() && mxtWritePpmFile(baseName + ".ppm", width, height, pixels);
    if (written) {
        std::cout << "Screenshot saved to disk" << std::endl;
    }
    return written;
}

bool mxtWriteScreenshotPng(MxtScreenshotCopy& copy, const std::string& path, VkFormat swapchainFormat) {
    const uint32_t width = copy.width;
    const uint32_t height = copy.height;
    const std::vector<uint8_t> pixels = mxtReadScreenshotPixels(copy, swapchainFormat);
    return !pixels.empty() && mxtWritePngFile(path, width, height, pixels);
}

void mxtReleaseScreenshotCopy(MxtScreenshotCopy& copy) {
    // The image goes before the memory bound to it.
    vkDestroyImage(copy.device, copy.image, nullptr);
    vkFreeMemory(copy.device, copy.memory, nullptr);
    // The device outlives the reset, while the other fields return to their defaults.
    const VkDevice device = copy.device;
    copy = MxtScreenshotCopy{};
    copy.device = device;
}
