// Feeds arbitrary bytes to the DDS parser and reads every level it reports, so that any read outside
// the input is caught by AddressSanitizer.
#include "dds_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {
// Reads land here so that the compiler cannot drop them.
volatile std::byte levelByteSink{};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    const auto image = parseDdsImage(bytes);
    if (!image) {
        return 0;
    }
    if (image->format == VK_FORMAT_UNDEFINED) {
        // A format the reader does not know comes without pixels, whatever the header claims.
        if (!image->pixels.empty() || !ddsLevelPixels(*image, 0, 0, 0).empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (image->pixels.data() < bytes.data() || image->pixels.data() + image->pixels.size() > bytes.data() + size) {
        __builtin_trap();
    }
    for (uint32_t layer = 0; layer < image->layerCount; ++layer) {
        for (uint32_t face = 0; face < image->faceCount; ++face) {
            for (uint32_t level = 0; level < image->levelCount; ++level) {
                const auto pixels = ddsLevelPixels(*image, layer, face, level);
                const VkExtent2D extent = ddsLevelExtent(*image, level);
                // Every level of a parsed image holds at least one block, inside the pixel data.
                if (pixels.empty() || extent.width == 0 || extent.height == 0 ||
                    pixels.data() + pixels.size() > image->pixels.data() + image->pixels.size()) {
                    __builtin_trap();
                }
                levelByteSink = pixels.front();
                levelByteSink = pixels.back();
            }
        }
    }
    return 0;
}
