/*
 * Turns float images into DDS files and back. Writing goes from writeDdsFile to compressLevel for
 * each level, with stb_dxt encoding each 4x4 block; reading splits the file with readDdsFile,
 * after which decompressLevel decodes one level at a time. Both directions take their sizes from
 * levelByteCount and blockBytes, so a change there alters what is written and what is accepted.
 * The reader looks up header fields at fixed offsets that follow from the order of the writer's
 * putWord calls.
 */
#include "block_compression.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagMipMapCount = 0x20000, kFlagLinearSize = 0x80000;
constexpr uint32_t kPixelFormatFourCc = 0x4;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;

// The first character lands in the lowest byte, so putWord emits the letters in reading order;
// DXT1 becomes 0x31545844. Going through uint8_t stops a negative char from spreading its sign
// into the higher bytes.
constexpr uint32_t fourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

uint32_t blockBytes(BlockFormat format) { return format == BlockFormat::Bc1 ? 8 : 16; }

// Partial blocks count as whole ones: a 5x3 Bc1 level takes 2 * 1 blocks, or 16 bytes, and a 1x1
// level still takes a full block.
size_t levelByteCount(uint32_t width, uint32_t height, BlockFormat format) {
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * blockBytes(format);
}

// Clamping comes first so that values outside 0 to 1 cannot wrap round in the byte; 0.5 gives
// 127.5 and rounds to 128.
uint8_t toByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

void putWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Needs four bytes from offset onward and does not check for them; readDdsFile tests the file
// length before its first call.
uint32_t getWord(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// Dividing by each field's own maximum makes full bits exactly 1.0, so 0xF800 decodes to pure red
// although green has one bit more than the others.
Color expand565(uint16_t value) {
    return {static_cast<float>((value >> 11) & 31) / 31.0f, static_cast<float>((value >> 5) & 63) / 63.0f,
            static_cast<float>(value & 31) / 31.0f, 1.0f};
}

// The 16 texels of a colour block; alpha comes from the caller for BC3.
void decodeColorBlock(const uint8_t* block, bool alwaysFourColors, Color out[16]) {
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    Color palette[4] = {expand565(c0), expand565(c1), {}, {}};
    // In BC1 the order of the two end colours selects the mode: c0 > c1 gives two blends at
    // thirds, otherwise one midpoint and a transparent black entry. BC3 colour blocks use four
    // colours whatever the order.
    if (c0 > c1 || alwaysFourColors) {
        palette[2] = mixColor(palette[0], palette[1], 1.0f / 3.0f);
        palette[3] = mixColor(palette[0], palette[1], 2.0f / 3.0f);
    } else {
        palette[2] = mixColor(palette[0], palette[1], 0.5f);
        palette[3] = {0, 0, 0, 0};
    }
    const uint32_t indices = static_cast<uint32_t>(block[4]) | static_cast<uint32_t>(block[5]) << 8 |
                             static_cast<uint32_t>(block[6]) << 16 | static_cast<uint32_t>(block[7]) << 24;
    // Two bits per texel, lowest bits first and row by row: a first index byte of 0x1B gives
    // texels 0 to 3 the entries 3, 2, 1 and 0.
    for (int i = 0; i < 16; ++i) {
        out[i] = palette[(indices >> (2 * i)) & 3];
    }
}

void decodeAlphaBlock(const uint8_t* block, float out[16]) {
    const float a0 = block[0] / 255.0f;
    const float a1 = block[1] / 255.0f;
    float palette[8] = {a0, a1};
    // A larger first end value means six blends between the ends: with 1 and 0, entry 2 is 6/7 and
    // entry 7 is 1/7. Otherwise there are four blends, and the last two entries are exact 0 and 1.
    if (block[0] > block[1]) {
        for (int i = 1; i < 7; ++i) {
            palette[i + 1] = (a0 * static_cast<float>(7 - i) + a1 * static_cast<float>(i)) / 7.0f;
        }
    } else {
        for (int i = 1; i < 5; ++i) {
            palette[i + 1] = (a0 * static_cast<float>(5 - i) + a1 * static_cast<float>(i)) / 5.0f;
        }
        palette[6] = 0.0f;
        palette[7] = 1.0f;
    }
    // The 16 three-bit indices fill 48 bits and can straddle bytes, as texel 2 does with bits 6 to
    // 8, so all six bytes are joined before any is read.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i) {
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        out[i] = palette[(indices >> (3 * i)) & 7];
    }
}

}  // namespace

std::vector<uint8_t> compressLevel(const Image& level, BlockFormat format) {
    std::vector<uint8_t> bytes;
    bytes.reserve(levelByteCount(level.width, level.height, format));
    for (uint32_t by = 0; by < level.height; by += 4) {
        for (uint32_t bx = 0; bx < level.width; bx += 4) {
            uint8_t texels[64];
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    // In a level 5 texels wide, the second block reads column 4 four times instead
                    // of running past the row.
                    const Color& c = level.at(std::min(bx + x, level.width - 1), std::min(by + y, level.height - 1));
                    uint8_t* texel = texels + 4 * (y * 4 + x);
                    texel[0] = toByte(c.r);
                    texel[1] = toByte(c.g);
                    texel[2] = toByte(c.b);
                    texel[3] = format == BlockFormat::Bc3 ? toByte(c.a) : 255;
                }
            }
            uint8_t block[16];
            // With the alpha argument set, stb writes 8 bytes of alpha and then 8 of colour;
            // without it only the first 8 bytes of block are filled, and only those are appended.
            stb_compress_dxt_block(block, texels, format == BlockFormat::Bc3 ? 1 : 0, STB_DXT_HIGHQUAL);
            bytes.insert(bytes.end(), block, block + blockBytes(format));
        }
    }
    return bytes;
}

std::vector<uint8_t> writeDdsFile(const std::vector<Image>& levels, BlockFormat format) {
    // levels must not be empty, and the sizes in the header come from its first image alone.
    const uint32_t width = levels.front().width;
    const uint32_t height = levels.front().height;
    std::vector<uint8_t> bytes;
    putWord(bytes, kDdsMagic);
    putWord(bytes, kHeaderSize);
    putWord(bytes, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagMipMapCount | kFlagLinearSize);
    putWord(bytes, height);
    putWord(bytes, width);
    putWord(bytes, static_cast<uint32_t>(levelByteCount(width, height, format)));
    putWord(bytes, 0);  // depth
    putWord(bytes, static_cast<uint32_t>(levels.size()));
    // These reserved words move the offset from 32 to 76, where readDdsFile expects the pixel
    // format size.
    for (int i = 0; i < 11; ++i) {
        putWord(bytes, 0);
    }
    putWord(bytes, kPixelFormatSize);
    putWord(bytes, kPixelFormatFourCc);
    putWord(bytes, format == BlockFormat::Bc1 ? fourCc('D', 'X', 'T', '1') : fourCc('D', 'X', 'T', '5'));
    for (int i = 0; i < 5; ++i) {
        putWord(bytes, 0);  // bit count and channel masks are unused with a FourCC
    }
    putWord(bytes, kCapsTexture | kCapsComplex | kCapsMipMap);
    // The last four words complete the 128 bytes after which the reader looks for level 0.
    for (int i = 0; i < 4; ++i) {
        putWord(bytes, 0);
    }
    for (const Image& level : levels) {
        const std::vector<uint8_t> blocks = compressLevel(level, format);
        bytes.insert(bytes.end(), blocks.begin(), blocks.end());
    }
    return bytes;
}

std::optional<DdsContents> readDdsFile(const std::vector<uint8_t>& bytes) {
    // The length test stands first because the getWord calls after it index the bytes directly.
    if (bytes.size() < 128 || getWord(bytes, 0) != kDdsMagic || getWord(bytes, 4) != kHeaderSize ||
        getWord(bytes, 76) != kPixelFormatSize || (getWord(bytes, 80) & kPixelFormatFourCc) == 0) {
        return std::nullopt;
    }
    DdsContents contents;
    const uint32_t code = getWord(bytes, 84);
    if (code == fourCc('D', 'X', 'T', '1')) {
        contents.format = BlockFormat::Bc1;
    } else if (code == fourCc('D', 'X', 'T', '5')) {
        contents.format = BlockFormat::Bc3;
    } else {
        return std::nullopt;
    }
    contents.height = getWord(bytes, 12);
    contents.width = getWord(bytes, 16);
    // A stored count of 0 is read as a single level. The limit of 32 below keeps the shifts by
    // level under the width of a uint32_t, where they are defined.
    contents.levelCount = std::max(1u, getWord(bytes, 28));
    if (contents.width == 0 || contents.height == 0 || contents.levelCount > 32) {
        return std::nullopt;
    }
    size_t offset = 128;
    for (uint32_t level = 0; level < contents.levelCount; ++level) {
        // Each side halves separately and stops at 1, so 8x2 is followed by 4x1, 2x1 and 1x1.
        const size_t size = levelByteCount(std::max(1u, contents.width >> level), std::max(1u, contents.height >> level),
                                           contents.format);
        if (offset + size > bytes.size()) {
            return std::nullopt;
        }
        contents.levels.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
    }
    // Leftover bytes are refused as well, so the header and the data must agree exactly.
    if (offset != bytes.size()) {
        return std::nullopt;
    }
    return contents;
}

// blocks must hold at least levelByteCount(width, height, format) bytes, as the decoders read
// through raw pointers.
Image decompressLevel(const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height, BlockFormat format) {
    Image image = makeImage(width, height, Color{});
    size_t offset = 0;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            Color texels[16];
            float alpha[16];
            if (format == BlockFormat::Bc3) {
                decodeAlphaBlock(blocks.data() + offset, alpha);
                decodeColorBlock(blocks.data() + offset + 8, true, texels);
            } else {
                decodeColorBlock(blocks.data() + offset, false, texels);
            }
            offset += blockBytes(format);
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    // Drops the padding texels that compressLevel repeated past the right and
                    // bottom edges; offset has still moved on by the whole block.
                    if (bx + x < width && by + y < height) {
                        Color c = texels[y * 4 + x];
                        if (format == BlockFormat::Bc3) {
                            c.a = alpha[y * 4 + x];
                        }
                        image.at(bx + x, by + y) = c;
                    }
                }
            }
        }
    }
    return image;
}
