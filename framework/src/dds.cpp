// DDS textures: level information and staging buffers. Every call reads and parses the whole file again.
#include "dds_reader.h"
#include "framework_error.h"

#include "core/file_reading.h"

#include <kestrel.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {
struct DdsImageLevel {
    // What image views. A parsed file is longer than a string keeps in place, so moving the record keeps these
    // bytes where they are.
    std::string fileBytes;
    DdsImage image;
    KstDdsImageInfo info;
};

// The whole file; one that cannot be opened raises message + end, one that is no regular file, too large or
// too much for the memory also names the reason.
std::string readDdsFile(const char* path, const std::string& message, const char* end) {
    FileContents contents = readFileContents(path, kAssetFileRules);
    if (contents.notOpened) {
        KST_ERROR(message + end);
    }
    if (!contents.ok()) {
        KST_ERROR(message + ": " + contents.failure + end);
    }
    return std::move(contents.bytes);
}

// The parsed file with the information of one level; raises the framework error for every failure.
DdsImageLevel kstParseDdsImageLevel(const char* path, std::string bytes, uint32_t level) {
    DdsImageLevel loaded;
    loaded.fileBytes = std::move(bytes);
    const std::optional<DdsImage> image = parseDdsImage(std::as_bytes(std::span(loaded.fileBytes)));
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
    std::string bytes = readDdsFile(path, "Unable to load DDS image file from path[" + std::string(path) + "]", "");
    return kstParseDdsImageLevel(path, std::move(bytes), level).info;
}

VkBuffer kstLoadDdsImageIntoHostCoherentBuffer(const char* path, uint32_t face, uint32_t level) {
    std::string bytes = readDdsFile(path, "Unable to load file[" + std::string(path) + "]", ".");
    KST_LOG("Loading DDS image file from path[" + std::string(path) + "]...");
    const DdsImageLevel loaded = kstParseDdsImageLevel(path, std::move(bytes), level);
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
