/*
 * Builds DDS files in memory from a description and moves whole files between disk and byte
 * vectors. A test fills a DdsFileDescription, passes it to makeDdsFile, then parses the bytes
 * directly or saves them with writeDdsTestFile. The description is not checked against itself, so
 * a test can state a shape that its pixel bytes do not match.
 */
#pragma once
// A small DDS writer for tests: any header, right or wrong, followed by a chosen number of pixel bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kDdsFourCcFlag = 0x4;
inline constexpr uint32_t kDdsAlphaPixelsFlag = 0x1;
inline constexpr uint32_t kDdsRgbFlag = 0x40;
inline constexpr uint32_t kDdsCubemapAllFaces = 0xFE00;

struct DdsFileDescription {
    uint32_t width = 4;
    uint32_t height = 4;
    // Zero also leaves the mipmap flag 0x20000 out of the header flags.
    uint32_t mipMapCount = 0;
    // Only the stated value changes; the fields and pixels stay at their usual offsets.
    uint32_t headerSize = 124;
    uint32_t pixelFormatFlags = kDdsFourCcFlag;
    char fourCc[5] = "DXT1";
    uint32_t rgbBitCount = 0;
    std::array<uint32_t, 4> masks = {0, 0, 0, 0};  // red, green, blue, alpha
    uint32_t caps2 = 0;
    // The extended header, written only when fourCc is "DX10".
    uint32_t dxgiFormat = 71;
    uint32_t resourceDimension = 3;
    uint32_t miscFlag = 0;
    uint32_t arraySize = 1;
    // Not derived from the shape: one 4x4 BC1 level needs 8 here, or the file ends too early.
    size_t pixelByteCount = 0;
};

inline void putDdsWord(std::vector<std::byte>& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        // Lowest byte first, so 0x20534444 is stored as 44 44 53 20. The caller keeps offset + 4
        // within the vector, as the index is unchecked.
        bytes[offset + i] = static_cast<std::byte>(value >> (8 * i));
    }
}

// The bytes of a file with the described headers; pixel byte i holds the low byte of i.
inline std::vector<std::byte> makeDdsFile(const DdsFileDescription& description) {
    const bool extended = std::string_view(description.fourCc) == "DX10";
    const size_t headerBytes = extended ? 148 : 128;
    // The vector starts zeroed, so header words not written below, such as the one at 144, read as
    // 0.
    std::vector<std::byte> bytes(headerBytes + description.pixelByteCount);
    putDdsWord(bytes, 0, 0x20534444);  // "DDS "
    putDdsWord(bytes, 4, description.headerSize);
    putDdsWord(bytes, 8, 0x1007 | (description.mipMapCount > 0 ? 0x20000 : 0));
    putDdsWord(bytes, 12, description.height);
    putDdsWord(bytes, 16, description.width);
    putDdsWord(bytes, 28, description.mipMapCount);
    putDdsWord(bytes, 76, 32);
    putDdsWord(bytes, 80, description.pixelFormatFlags);
    for (size_t i = 0; i < 4; ++i) {
        bytes[84 + i] = static_cast<std::byte>(description.fourCc[i]);
    }
    putDdsWord(bytes, 88, description.rgbBitCount);
    for (size_t i = 0; i < 4; ++i) {
        putDdsWord(bytes, 92 + 4 * i, description.masks[i]);
    }
    putDdsWord(bytes, 108, 0x1000);
    putDdsWord(bytes, 112, description.caps2);
    if (extended) {
        putDdsWord(bytes, 128, description.dxgiFormat);
        putDdsWord(bytes, 132, description.resourceDimension);
        putDdsWord(bytes, 136, description.miscFlag);
        putDdsWord(bytes, 140, description.arraySize);
    }
    for (size_t i = 0; i < description.pixelByteCount; ++i) {
        bytes[headerBytes + i] = static_cast<std::byte>(i);
    }
    return bytes;
}

inline std::vector<std::byte> readDdsTestFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // file_size would throw its own exception for a missing file, so a failed open skips it and
    // reaches the error below.
    std::vector<std::byte> bytes(file ? std::filesystem::file_size(path) : 0);
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        throw std::runtime_error("Cannot read test file " + path.string());
    }
    return bytes;
}

inline void writeDdsTestFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("Cannot write test file " + path.string());
    }
}
