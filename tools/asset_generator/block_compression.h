#pragma once
// BC1 and BC3 block compression of mip chains into DDS files with the classic header, and the
// reverse for previews and checks. A DDS file here is "DDS " + a 124-byte header + every level,
// largest first, each level ceil(w / 4) * ceil(h / 4) blocks of 8 (BC1) or 16 (BC3) bytes.
#include "image.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class BlockFormat { Bc1, Bc3 };

// The bytes of one level compressed block by block (blocks past the edge repeat the edge texels).
std::vector<uint8_t> compressLevel(const Image& level, BlockFormat format);

// A complete DDS file holding the given levels, level 0 first; each level must be half the previous.
std::vector<uint8_t> writeDdsFile(const std::vector<Image>& levels, BlockFormat format);

struct DdsContents {
    BlockFormat format = BlockFormat::Bc1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levelCount = 0;
    std::vector<std::vector<uint8_t>> levels;  // the compressed bytes of each level
};

// The levels of a classic-header DXT1 or DXT5 file, or nothing when the bytes are not exactly one.
std::optional<DdsContents> readDdsFile(const std::vector<uint8_t>& bytes);

// Decodes one compressed level of the given size back into an image.
Image decompressLevel(const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height, BlockFormat format);
