/*
 * Parses DDS textures held in memory and finds the bytes of single mip levels. parseDdsImage
 * checks the header, takes the format from the classic pixel-format fields or from the extended
 * header, and keeps a view of the pixel data only once its computed size is known to fit.
 * ddsLevelPixels then cuts one level out of that view, in which layers follow each other, each
 * holding its faces, and each face its whole mip chain. The views point into the caller's bytes,
 * which must outlive them.
 */
#include "dds_reader.h"

#include <kestrel.h>

#include <algorithm>

namespace {
// Header layout: the magic, then a 124-byte header whose fields are little-endian 32-bit words.
constexpr size_t kMagicSize = 4;
constexpr size_t kHeaderSize = 124;
constexpr size_t kExtendedHeaderSize = 20;
// Offsets count from the start of the file, so they include the four bytes of the magic.
constexpr size_t kHeaderSizeOffset = 4;
constexpr size_t kHeightOffset = 12;
constexpr size_t kWidthOffset = 16;
constexpr size_t kMipMapCountOffset = 28;
constexpr size_t kPixelFormatFlagsOffset = 80;
constexpr size_t kFourCcOffset = 84;
constexpr size_t kRgbBitCountOffset = 88;
constexpr size_t kRedMaskOffset = 92;
constexpr size_t kGreenMaskOffset = 96;
constexpr size_t kBlueMaskOffset = 100;
constexpr size_t kCaps2Offset = 112;
// This offset and the three after it lie in the extended header, which starts at 4 + 124 = 128 and
// is present only with the DX10 code.
constexpr size_t kDxgiFormatOffset = 128;
constexpr size_t kResourceDimensionOffset = 132;
constexpr size_t kMiscFlagOffset = 136;
constexpr size_t kArraySizeOffset = 140;

constexpr uint32_t kPixelFormatAlphaPixels = 0x1;
constexpr uint32_t kPixelFormatFourCc = 0x4;
constexpr uint32_t kPixelFormatRgb = 0x40;
constexpr uint32_t kCaps2Cubemap = 0x200;
constexpr uint32_t kCaps2AllCubemapFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kResourceDimensionTexture1d = 2;
constexpr uint32_t kResourceDimensionTexture2d = 3;
constexpr uint32_t kMiscFlagTextureCube = 0x4;

// Puts the first character in the lowest byte, matching what readWord gets from a file: "DDS "
// gives 0x20534444. The fifth array element is the literal's terminator.
constexpr uint32_t fourCc(const char (&code)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// The caller must have checked that four bytes exist at offset. Assembling them one by one makes
// the result independent of the host's byte order and of alignment.
uint32_t readWord(std::span<const std::byte> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The four-character code takes precedence: when its flag is set, the colour masks are not looked
// at, even if the code is unknown.
std::optional<VkFormat> classicFormat(std::span<const std::byte> bytes) {
    const uint32_t flags = readWord(bytes, kPixelFormatFlagsOffset);
    if ((flags & kPixelFormatFourCc) != 0) {
        const uint32_t code = readWord(bytes, kFourCcOffset);
        if (code == fourCc("DXT1")) {
            return (flags & kPixelFormatAlphaPixels) != 0 ? VK_FORMAT_BC1_RGBA_UNORM_BLOCK
                                                          : VK_FORMAT_BC1_RGB_UNORM_BLOCK;
        }
        if (code == fourCc("DXT3")) return VK_FORMAT_BC2_UNORM_BLOCK;
        if (code == fourCc("DXT5")) return VK_FORMAT_BC3_UNORM_BLOCK;
        return std::nullopt;
    }
    if ((flags & kPixelFormatRgb) != 0 && readWord(bytes, kRgbBitCountOffset) == 32) {
        const uint32_t red = readWord(bytes, kRedMaskOffset);
        const uint32_t green = readWord(bytes, kGreenMaskOffset);
        const uint32_t blue = readWord(bytes, kBlueMaskOffset);
        // In a little-endian word the mask 0x000000FF covers the first byte in memory, so red
        // comes first here; in the next case blue does.
        if (red == 0x000000FF && green == 0x0000FF00 && blue == 0x00FF0000) return VK_FORMAT_R8G8B8A8_UNORM;
        if (red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF) return VK_FORMAT_B8G8R8A8_UNORM;
    }
    return std::nullopt;
}

std::optional<VkFormat> dxgiFormat(uint32_t dxgi) {
    switch (dxgi) {
        case 28: return VK_FORMAT_R8G8B8A8_UNORM;
        case 29: return VK_FORMAT_R8G8B8A8_SRGB;
        case 71: return VK_FORMAT_BC1_RGBA_UNORM_BLOCK;
        case 72: return VK_FORMAT_BC1_RGBA_SRGB_BLOCK;
        case 74: return VK_FORMAT_BC2_UNORM_BLOCK;
        case 75: return VK_FORMAT_BC2_SRGB_BLOCK;
        case 77: return VK_FORMAT_BC3_UNORM_BLOCK;
        case 78: return VK_FORMAT_BC3_SRGB_BLOCK;
        case 87: return VK_FORMAT_B8G8R8A8_UNORM;
        case 91: return VK_FORMAT_B8G8R8A8_SRGB;
        default: return std::nullopt;
    }
}

// An uncompressed format counts as blocks of one texel, so levelByteSize needs one formula for
// both kinds.
struct BlockLayout {
    uint32_t texelsPerSide;
    uint64_t bytesPerBlock;
};

BlockLayout blockLayout(VkFormat format) {
    switch (format) {
        case VK_FORMAT_BC1_RGB_UNORM_BLOCK:
        case VK_FORMAT_BC1_RGB_SRGB_BLOCK:
        case VK_FORMAT_BC1_RGBA_UNORM_BLOCK:
        case VK_FORMAT_BC1_RGBA_SRGB_BLOCK: return {4, 8};
        case VK_FORMAT_BC2_UNORM_BLOCK:
        case VK_FORMAT_BC2_SRGB_BLOCK:
        case VK_FORMAT_BC3_UNORM_BLOCK:
        case VK_FORMAT_BC3_SRGB_BLOCK: return {4, 16};
        default: return {1, 4};  // the 8-bit four-channel formats
    }
}

// Returns false on overflow, and product then holds a wrapped value that must not be used.
bool multiplyChecked(uint64_t a, uint64_t b, uint64_t& product) {
    return !__builtin_mul_overflow(a, b, &product);
}

bool addChecked(uint64_t a, uint64_t b, uint64_t& sum) {
    return !__builtin_add_overflow(a, b, &sum);
}

// Each side halves per level but stops at 1: level 3 of a 16x4 image is 2x1. The shift needs a
// level below 32, which holds for levels under levelCount because parseDdsImage limits the count
// to a full mip chain.
uint32_t levelDimension(uint32_t base, uint32_t level) {
    return std::max(base >> level, 1u);
}

// The byte size of one level, or nothing when it does not fit in 64 bits.
std::optional<uint64_t> levelByteSize(VkFormat format, uint32_t width, uint32_t height) {
    const BlockLayout layout = blockLayout(format);
    // Rounds up to whole blocks, in 64 bits so that the addition cannot wrap. A 5x5 BC1 level
    // takes 2 x 2 blocks of 8 bytes, 32 bytes in all.
    const uint64_t columns = (uint64_t{width} + layout.texelsPerSide - 1) / layout.texelsPerSide;
    const uint64_t rows = (uint64_t{height} + layout.texelsPerSide - 1) / layout.texelsPerSide;
    uint64_t blocks = 0;
    uint64_t size = 0;
    if (!multiplyChecked(columns, rows, blocks) || !multiplyChecked(blocks, layout.bytesPerBlock, size)) {
        return std::nullopt;
    }
    return size;
}

// The byte size of the levels below level, or of the whole chain when level is levelCount.
std::optional<uint64_t> chainByteSize(const DdsImage& image, uint32_t level) {
    uint64_t total = 0;
    // For an 8x8 BC1 image and level 2 this adds 32 and 8, so level 2 starts 40 bytes into its
    // chain.
    for (uint32_t i = 0; i < level; ++i) {
        const auto size =
            levelByteSize(image.format, levelDimension(image.width, i), levelDimension(image.height, i));
        if (!size || !addChecked(total, *size, total)) {
            return std::nullopt;
        }
    }
    return total;
}
}  // namespace

std::optional<DdsImage> parseDdsImage(std::span<const std::byte> bytes) {
    // The length test has to come first: it covers the magic word and the header fields read
    // later, the last of them at offset 112.
    if (bytes.size() < kMagicSize + kHeaderSize || readWord(bytes, 0) != fourCc("DDS ") ||
        readWord(bytes, kHeaderSizeOffset) != kHeaderSize) {
        return std::nullopt;
    }
    DdsImage image;
    image.width = readWord(bytes, kWidthOffset);
    image.height = readWord(bytes, kHeightOffset);
    if (image.width == 0 || image.height == 0) {
        return std::nullopt;
    }
    // A stored count of 0 is taken as a single level.
    image.levelCount = std::max(readWord(bytes, kMipMapCountOffset), 1u);
    // A 256x64 image can have at most 9 levels, the last being 1x1; a larger count is rejected
    // before the level loops use it.
    if (image.levelCount > kstFullMipLevelCount(image.width, image.height)) {
        return std::nullopt;
    }

    size_t dataOffset = kMagicSize + kHeaderSize;
    const bool extended = (readWord(bytes, kPixelFormatFlagsOffset) & kPixelFormatFourCc) != 0 &&
                          readWord(bytes, kFourCcOffset) == fourCc("DX10");
    std::optional<VkFormat> format;
    if (extended) {
        // The extended fields reach up to byte 148, past what the first length test covered.
        if (bytes.size() < dataOffset + kExtendedHeaderSize) {
            return std::nullopt;
        }
        dataOffset += kExtendedHeaderSize;
        format = dxgiFormat(readWord(bytes, kDxgiFormatOffset));
        const uint32_t dimension = readWord(bytes, kResourceDimensionOffset);
        if (dimension != kResourceDimensionTexture2d && dimension != kResourceDimensionTexture1d) {
            return std::nullopt;
        }
        // The array size counts whole cubes, so a cube array of 2 layers has 12 mip chains in its
        // data.
        image.faceCount = (readWord(bytes, kMiscFlagOffset) & kMiscFlagTextureCube) != 0 ? 6 : 1;
        image.layerCount = readWord(bytes, kArraySizeOffset);
        if (image.layerCount == 0) {
            return std::nullopt;
        }
    } else {
        format = classicFormat(bytes);
        const uint32_t caps2 = readWord(bytes, kCaps2Offset);
        if ((caps2 & kCaps2Volume) != 0) {
            return std::nullopt;
        }
        if ((caps2 & kCaps2Cubemap) != 0) {
            // A cube map with some faces left out has no defined face order in the data.
            if ((caps2 & kCaps2AllCubemapFaces) != kCaps2AllCubemapFaces) {
                return std::nullopt;
            }
            image.faceCount = 6;
        }
    }
    if (!format) {
        // The header is sound, so callers can still report the level count and the format as unsupported.
        return image;
    }
    image.format = *format;

    const auto chainSize = chainByteSize(image, image.levelCount);
    uint64_t faceChains = 0;
    uint64_t pixelSize = 0;
    // The subtraction cannot wrap, as both branches have made sure that the file reaches
    // dataOffset. Bytes beyond the computed size are tolerated and stay outside the view.
    if (!chainSize || !multiplyChecked(image.faceCount, image.layerCount, faceChains) ||
        !multiplyChecked(faceChains, *chainSize, pixelSize) || pixelSize > bytes.size() - dataOffset) {
        return std::nullopt;
    }
    image.pixels = bytes.subspan(dataOffset, static_cast<size_t>(pixelSize));
    return image;
}

VkExtent2D ddsLevelExtent(const DdsImage& image, uint32_t level) {
    return {levelDimension(image.width, level), levelDimension(image.height, level)};
}

std::span<const std::byte> ddsLevelPixels(const DdsImage& image, uint32_t layer, uint32_t face, uint32_t level) {
    // An image returned with an unsupported format has no pixel view, so it gives an empty span,
    // as does an index out of range.
    if (image.format == VK_FORMAT_UNDEFINED || layer >= image.layerCount || face >= image.faceCount ||
        level >= image.levelCount) {
        return {};
    }
    const auto before = chainByteSize(image, level);
    const auto chain = chainByteSize(image, image.levelCount);
    const auto size = levelByteSize(image.format, levelDimension(image.width, level),
                                    levelDimension(image.height, level));
    // In an 8x8 BC1 cube array with 4 levels, a chain is 32 + 8 + 8 + 8 = 56 bytes. Layer 1, face
    // 2, level 1 has chain index 1 x 6 + 2 = 8, so it starts at 8 x 56 + 32 = 480 and is 8 bytes
    // long.
    uint64_t chainIndex = 0;
    uint64_t offset = 0;
    uint64_t end = 0;
    if (!before || !chain || !size || !multiplyChecked(layer, image.faceCount, chainIndex) ||
        !addChecked(chainIndex, face, chainIndex) || !multiplyChecked(chainIndex, *chain, offset) ||
        !addChecked(offset, *before, offset) || !addChecked(offset, *size, end) || end > image.pixels.size()) {
        return {};
    }
    return image.pixels.subspan(static_cast<size_t>(offset), static_cast<size_t>(*size));
}

// Maps a block format to its sRGB variant and leaves one that is sRGB already as it is. The
// uncompressed formats give nothing, which kstParseDdsImageLevel reports as unsupported.
std::optional<VkFormat> ddsSrgbBlockFormat(VkFormat format) {
    switch (format) {
        case VK_FORMAT_BC1_RGB_UNORM_BLOCK:
        case VK_FORMAT_BC1_RGB_SRGB_BLOCK: return VK_FORMAT_BC1_RGB_SRGB_BLOCK;
        case VK_FORMAT_BC1_RGBA_UNORM_BLOCK:
        case VK_FORMAT_BC1_RGBA_SRGB_BLOCK: return VK_FORMAT_BC1_RGBA_SRGB_BLOCK;
        case VK_FORMAT_BC2_UNORM_BLOCK:
        case VK_FORMAT_BC2_SRGB_BLOCK: return VK_FORMAT_BC2_SRGB_BLOCK;
        case VK_FORMAT_BC3_UNORM_BLOCK:
        case VK_FORMAT_BC3_SRGB_BLOCK: return VK_FORMAT_BC3_SRGB_BLOCK;
        default: return std::nullopt;
    }
}
