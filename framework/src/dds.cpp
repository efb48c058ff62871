// DDS textures: level information and staging buffers. Every call reads and parses the whole file again.
#include "dds_reader.h"
#include "framework_error.h"

#include <kestrel.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
struct DdsImageLevel {
    std::vector<std::byte> fileBytes;  // what image views; moving the record keeps these bytes in place
    DdsImage image;
    KstDdsImageInfo info;
};

// The whole file, or nothing when it is not a regular file that can be read to its end.
std::optional<std::vector<std::byte>> readWholeFile(const char* path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::byte> bytes(size);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

// The parsed file with the information of one level; raises the framework error for every failure.
DdsImageLevel kstLoadDdsImageLevel(const char* path, uint32_t level) {
    DdsImageLevel loaded;
    auto bytes = readWholeFile(path);
    std::optional<DdsImage> image;
    if (bytes) {
        loaded.fileBytes = std::move(*bytes);
        image = parseDdsImage(loaded.fileBytes);
    }
    if (!image) {
        KST_ERROR("Unable to load DDS image file from path[" + std::string(path) + "]");
    }
    if (level >= image->levelCount) {
        KST_ERROR("The specificed level[" + std::to_string(level) +
                  "] is not available in the DDS image file at path[" + std::string(path) +
                  "]. Your are probably trying to load a level > 0 from a file which does not contain mipmap levels.");
    }
    const VkExtent2D extent = ddsLevelExtent(*image, level);
    const auto format = ddsSrgbBlockFormat(image->format);
    if (!format) {
        KST_ERROR("Unable to load DDS image file [" + std::string(path) + "] due to an unsupported format.");
    }
    loaded.image = *image;
    loaded.info = {*format, extent};
    return loaded;
}
}  // namespace

KstDdsImageInfo kstGetDdsImageInfo(const char* path) {
    return kstGetDdsImageLevelInfo(path, 0);
}

KstDdsImageInfo kstGetDdsImageLevelInfo(const char* path, uint32_t level) {
    return kstLoadDdsImageLevel(path, level).info;
}

VkBuffer kstLoadDdsImageIntoHostCoherentBuffer(const char* path, uint32_t face, uint32_t level) {
    if (!std::ifstream(path, std::ios::binary)) {
        KST_ERROR("Unable to load file[" + std::string(path) + "].");
    }
    KST_LOG("Loading DDS image file from path[" + std::string(path) + "]...");
    const DdsImageLevel loaded = kstLoadDdsImageLevel(path, level);
    // Asking for a face the file does not have would otherwise copy bytes from beyond the file's data.
    if (face >= loaded.image.faceCount) {
        KST_ERROR("The specified face[" + std::to_string(face) + "] is not available in the DDS image file at path[" +
                  std::string(path) + "].");
    }
    const std::span<const std::byte> pixels = ddsLevelPixels(loaded.image, 0, face, level);
    const VkBuffer buffer = kstCreateHostCoherentBufferWithBackingMemory(
        pixels.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    kstCopyDataIntoHostCoherentBuffer(buffer, 0, pixels.data(), pixels.size());
    return buffer;
}

VkBuffer kstLoadDdsImageIntoHostCoherentBuffer(const char* path, uint32_t level) {
    return kstLoadDdsImageIntoHostCoherentBuffer(path, 0, level);
}
