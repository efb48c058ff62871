/*
 * Checks the DDS reader on plain bytes, with no Vulkan device: parseDdsImage yields a shape with
 * pixels or nothing at all, and ddsLevelExtent and ddsLevelPixels then find single levels in the
 * result. The pixels point into the bytes that were parsed, so those bytes must outlive any use of
 * them. Fixture files show that real files are read correctly, while files from makeDdsFile supply
 * rare formats, broken headers and sizes chosen to overflow. The mapping to sRGB formats is tested
 * by itself at the end.
 */
#include "dds_reader.h"
#include "framework/dds_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {
const std::filesystem::path kDdsFolder = std::filesystem::path(FENNICK_TEST_DATA_DIR) / "dds";

std::vector<std::byte> fixture(const char* name) {
    return readDdsTestFile(kDdsFolder / name);
}

// The files an independent encoder wrote are read with the shape it was asked for.
TEST(ParseDdsImage, ReadsTheShapeOfEncodedFiles) {
    // The reader reports the format as stored, here UNORM; the change to sRGB is a separate step.
    // Level counts include the full size, so 256 takes eight halvings and gives 9 levels, and a
    // file without mipmaps counts as 1.
    const struct {
        const char* file;
        VkFormat format;
        uint32_t width, height, levels, faces;
    } cases[] = {
        {"bc1_256x128_mips.dds", VK_FORMAT_BC1_RGB_UNORM_BLOCK, 256, 128, 9, 1},
        {"bc2_64x64_nomips.dds", VK_FORMAT_BC2_UNORM_BLOCK, 64, 64, 1, 1},
        {"bc3_64x64_mips.dds", VK_FORMAT_BC3_UNORM_BLOCK, 64, 64, 7, 1},
        {"bgra8_16x16_nomips.dds", VK_FORMAT_B8G8R8A8_UNORM, 16, 16, 1, 1},
        {"cube_bc1_16x16_mips.dds", VK_FORMAT_BC1_RGB_UNORM_BLOCK, 16, 16, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Kept in a variable because the parsed image refers to these bytes.
        const auto bytes = fixture(c.file);
        const auto image = parseDdsImage(bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->levelCount, c.levels);
        EXPECT_EQ(image->faceCount, c.faces);
        EXPECT_EQ(image->layerCount, 1u);
        // These files hold nothing but the headers and the pixels.
        EXPECT_EQ(image->pixels.size(), bytes.size() - 128);
    }
}

TEST(ParseDdsImage, LevelsOfA256By128Bc1FileHalveDownToOneTexel) {
    const auto bytes = fixture("bc1_256x128_mips.dds");
    const auto image = parseDdsImage(bytes);
    ASSERT_TRUE(image.has_value());
    // Size is the number of blocks times 8, with each side rounded up to whole 4x4 blocks: 8x4 is
    // two blocks and 16 bytes, while 4x2, 2x1 and 1x1 each still take one block of 8.
    const struct {
        uint32_t width, height;
        size_t size;
    } levels[] = {{256, 128, 16384}, {128, 64, 4096}, {64, 32, 1024}, {32, 16, 256}, {16, 8, 64},
                  {8, 4, 16},        {4, 2, 8},       {2, 1, 8},       {1, 1, 8}};
    size_t offset = 0;
    for (uint32_t level = 0; level < 9; ++level) {
        SCOPED_TRACE(level);
        const VkExtent2D extent = ddsLevelExtent(*image, level);
        EXPECT_EQ(extent.width, levels[level].width);
        EXPECT_EQ(extent.height, levels[level].height);
        const auto pixels = ddsLevelPixels(*image, 0, 0, level);
        EXPECT_EQ(pixels.size(), levels[level].size);
        // Comparing addresses rather than contents shows two things: the levels lie back to back
        // with no padding, and the result is a view into the image's pixels and not a copy.
        EXPECT_EQ(pixels.data(), image->pixels.data() + offset);
        offset += levels[level].size;
    }
}

// Faces follow each other with their whole mip chain: 16x16 BC1 has 128 + 32 + 8 + 8 + 8 bytes per face.
TEST(DdsLevelPixels, FacesOfACubeMapFollowEachOtherWithTheirMipChains) {
    const auto bytes = fixture("cube_bc1_16x16_mips.dds");
    const auto image = parseDdsImage(bytes);
    ASSERT_TRUE(image.has_value());
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(ddsLevelPixels(*image, 0, face, 0).data(), bytes.data() + 128 + face * 184);
        // Level 2 comes after the 128 and 32 bytes of levels 0 and 1, hence the 160.
        EXPECT_EQ(ddsLevelPixels(*image, 0, face, 2).data(), bytes.data() + 128 + face * 184 + 160);
    }
    // The six faces were painted in different colours, so their first blocks differ.
    const auto first = ddsLevelPixels(*image, 0, 0, 0);
    const auto second = ddsLevelPixels(*image, 0, 1, 0);
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + 8, second.begin()));
}

// Layers hold whole cubes: layer 1 face 2 of an 8x8 BC3 array of two cubes with 4 levels (64 + 16 + 16 + 16).
TEST(DdsLevelPixels, LayersOfACubeArrayHoldWholeCubes) {
    DdsFileDescription description;
    description.width = 8;
    description.height = 8;
    description.mipMapCount = 4;
    // Five characters, so that the terminator is copied too; makeDdsFile compares fourCc as a
    // string to decide on the extended header.
    std::copy_n("DX10", 5, description.fourCc);
    description.dxgiFormat = 77;
    // This flag marks a cube map in the extended header, and arraySize then counts cubes, not
    // faces: 2 gives two layers of six faces.
    description.miscFlag = 0x4;
    description.arraySize = 2;
    // 112 is one face with its levels, 64 + 16 + 16 + 16, so two cubes take 1344 bytes.
    description.pixelByteCount = 2 * 6 * 112;
    const auto bytes = makeDdsFile(description);
    const auto image = parseDdsImage(bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->faceCount, 6u);
    EXPECT_EQ(image->layerCount, 2u);
    const auto pixels = ddsLevelPixels(*image, 1, 2, 1);
    // Layer 1 skips six faces and face 2 skips two more, then 64 bytes of level 0: 148 + 8 * 112 +
    // 64 = 1108. The headers take 148 bytes here because of the extended one.
    EXPECT_EQ(pixels.data(), bytes.data() + 148 + (6 + 2) * 112 + 64);
    EXPECT_EQ(pixels.size(), 16u);
}

TEST(DdsLevelPixels, OutOfRangeLayerFaceOrLevelGivesNoBytes) {
    const auto bytes = fixture("cube_bc1_16x16_mips.dds");
    const auto image = parseDdsImage(bytes);
    ASSERT_TRUE(image.has_value());
    // The file has 1 layer, 6 faces and 5 levels. Each of these three calls goes one past the end
    // in a single direction, and the last call shows that the final valid face and level still
    // give bytes.
    EXPECT_TRUE(ddsLevelPixels(*image, 1, 0, 0).empty());
    EXPECT_TRUE(ddsLevelPixels(*image, 0, 6, 0).empty());
    EXPECT_TRUE(ddsLevelPixels(*image, 0, 0, 5).empty());
    EXPECT_FALSE(ddsLevelPixels(*image, 0, 5, 4).empty());
}

TEST(ParseDdsImage, FormatsAreNumberedAsVulkanNumbersThem) {
    // For DXT1 the alpha flag alone decides between the RGB and the RGBA format. The two rows
    // without a code differ only in their masks: red in the lowest byte gives R8G8B8A8, blue there
    // gives B8G8R8A8.
    const struct {
        const char* fourCc;
        uint32_t pixelFormatFlags;
        uint32_t dxgiFormat;
        uint32_t rgbBitCount;
        std::array<uint32_t, 4> masks;
        VkFormat expected;
    } cases[] = {
        {"DXT1", kDdsFourCcFlag, 0, 0, {}, VK_FORMAT_BC1_RGB_UNORM_BLOCK},
        {"DXT1", kDdsFourCcFlag | kDdsAlphaPixelsFlag, 0, 0, {}, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
        {"DXT3", kDdsFourCcFlag, 0, 0, {}, VK_FORMAT_BC2_UNORM_BLOCK},
        {"DXT5", kDdsFourCcFlag, 0, 0, {}, VK_FORMAT_BC3_UNORM_BLOCK},
        {"DX10", kDdsFourCcFlag, 71, 0, {}, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
        {"DX10", kDdsFourCcFlag, 72, 0, {}, VK_FORMAT_BC1_RGBA_SRGB_BLOCK},
        {"DX10", kDdsFourCcFlag, 74, 0, {}, VK_FORMAT_BC2_UNORM_BLOCK},
        {"DX10", kDdsFourCcFlag, 75, 0, {}, VK_FORMAT_BC2_SRGB_BLOCK},
        {"DX10", kDdsFourCcFlag, 77, 0, {}, VK_FORMAT_BC3_UNORM_BLOCK},
        {"DX10", kDdsFourCcFlag, 78, 0, {}, VK_FORMAT_BC3_SRGB_BLOCK},
        {"DX10", kDdsFourCcFlag, 28, 0, {}, VK_FORMAT_R8G8B8A8_UNORM},
        {"DX10", kDdsFourCcFlag, 29, 0, {}, VK_FORMAT_R8G8B8A8_SRGB},
        {"DX10", kDdsFourCcFlag, 87, 0, {}, VK_FORMAT_B8G8R8A8_UNORM},
        {"DX10", kDdsFourCcFlag, 91, 0, {}, VK_FORMAT_B8G8R8A8_SRGB},
        {"", kDdsRgbFlag | kDdsAlphaPixelsFlag, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, VK_FORMAT_R8G8B8A8_UNORM},
        {"", kDdsRgbFlag | kDdsAlphaPixelsFlag, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, VK_FORMAT_B8G8R8A8_UNORM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fourCc) + " " + std::to_string(c.dxgiFormat));
        DdsFileDescription description;
        // At most four characters are copied and shorter codes are padded with zeros, so the
        // terminator in the fifth place stays. An empty code clears the default DXT1.
        std::strncpy(description.fourCc, c.fourCc, 4);
        description.pixelFormatFlags = c.pixelFormatFlags;
        description.dxgiFormat = c.dxgiFormat;
        description.rgbBitCount = c.rgbBitCount;
        description.masks = c.masks;
        description.pixelByteCount = 64;  // enough for one 4x4 level of any of them
        // The file bytes are a temporary that is gone after this statement, so the test reads the
        // format from the image and leaves its pixels alone.
        const auto image = parseDdsImage(makeDdsFile(description));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->format, c.expected);
    }
}

TEST(ParseDdsImage, RejectsHeadersThatDoNotDescribeA2dImage) {
    // Each entry breaks one property of a valid 4x4 file. Such an image has three levels at most
    // (4, 2, 1), so 4 is one too many; clearing 0x400 from 0xFE00 leaves 0xFA00, a cube map
    // lacking one face.
    const struct {
        const char* what;
        void (*spoil)(DdsFileDescription&);
    } cases[] = {
        {"header size", [](DdsFileDescription& d) { d.headerSize = 120; }},
        {"zero width", [](DdsFileDescription& d) { d.width = 0; }},
        {"zero height", [](DdsFileDescription& d) { d.height = 0; }},
        {"more levels than halvings", [](DdsFileDescription& d) { d.mipMapCount = 4; }},
        {"cube map with five faces", [](DdsFileDescription& d) { d.caps2 = kDdsCubemapAllFaces & ~0x400u; }},
        {"volume", [](DdsFileDescription& d) { d.caps2 = 0x200000; }},
        {"3D resource", [](DdsFileDescription& d) {
             // The resource dimension and array size are written only with the extended header, so
             // these two cases switch to it before spoiling their field.
             std::copy_n("DX10", 5, d.fourCc);
             d.resourceDimension = 4;
         }},
        {"no array layers", [](DdsFileDescription& d) {
             std::copy_n("DX10", 5, d.fourCc);
             d.arraySize = 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DdsFileDescription description;
        // 384 bytes are more than any case needs, so that none is rejected merely for missing
        // pixels.
        description.pixelByteCount = 6 * 64;
        // The file must parse before it is spoiled; otherwise the rejection below would prove
        // nothing.
        EXPECT_TRUE(parseDdsImage(makeDdsFile(description)).has_value());
        c.spoil(description);
        EXPECT_FALSE(parseDdsImage(makeDdsFile(description)).has_value());
    }
    // One complete BC1 block, so the damaged fourth byte of the signature is the only thing wrong.
    auto bytes = makeDdsFile(DdsFileDescription{.pixelByteCount = 8});
    bytes[3] = std::byte{'X'};
    EXPECT_FALSE(parseDdsImage(bytes).has_value());
}

// The shape of a file in a format the reader does not know is still read, so that it can be reported as
// unsupported; its pixels are not, as their sizes are unknown.
TEST(ParseDdsImage, ReadsTheShapeButNoPixelsOfUnknownFormats) {
    const struct {
        const char* what;
        DdsFileDescription description;
    } cases[] = {
        {"unknown four-character code", {.fourCc = "ATI2"}},
        {"24-bit colour",
         {.pixelFormatFlags = kDdsRgbFlag, .fourCc = "", .rgbBitCount = 24, .masks = {0xFF0000, 0xFF00, 0xFF, 0}}},
        {"BC7", {.fourCc = "DX10", .dxgiFormat = 98}},
        {"typeless BC1", {.fourCc = "DX10", .dxgiFormat = 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, as the table is constant. The shape set below is the same for every format and
        // differs from the defaults, so a reader that gave up early would show.
        DdsFileDescription description = c.description;
        description.width = 16;
        description.height = 8;
        description.mipMapCount = 2;
        description.pixelByteCount = 1024;
        const auto image = parseDdsImage(makeDdsFile(description));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->format, VK_FORMAT_UNDEFINED);
        EXPECT_EQ(image->levelCount, 2u);
        // Empty although 1024 bytes follow the headers: pixels are handed out only when their size
        // can be worked out.
        EXPECT_TRUE(image->pixels.empty());
        EXPECT_TRUE(ddsLevelPixels(*image, 0, 0, 0).empty());
    }
}

// Sizes that overflow 64 bits must not wrap around to something that fits in a small file (here: zero).
TEST(ParseDdsImage, RejectsHugeSizesInASmallFile) {
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    // The RGBA level takes 2^31 * 2^31 * 4 = 2^64 bytes. The BC1 array has 2^15 blocks a side, so
    // 2^33 bytes a layer, times 2^31 layers. For the largest BC1, rounding the width up to whole
    // blocks would already wrap in 32 bits. The last case needs about 32 GiB but has 64 bytes.
    const struct {
        const char* what;
        DdsFileDescription description;
    } cases[] = {
        {"largest BC1", {.width = kMax, .height = kMax, .mipMapCount = 32}},
        {"RGBA level of exactly 2^64 bytes",
         {.width = 1u << 31,
          .height = 1u << 31,
          .pixelFormatFlags = kDdsRgbFlag,
          .fourCc = "",
          .rgbBitCount = 32,
          .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}},
        {"BC1 array of exactly 2^64 bytes",
         {.width = 1u << 17, .height = 1u << 17, .fourCc = "DX10", .dxgiFormat = 71, .arraySize = 1u << 31}},
        {"four billion layers of one block", {.fourCc = "DX10", .arraySize = kMax, .pixelByteCount = 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first three files carry no pixels at all, so a size that wrapped to zero would seem
        // to fit and the file would be accepted.
        EXPECT_FALSE(parseDdsImage(makeDdsFile(c.description)).has_value());
    }
}

TEST(ParseDdsImage, RejectsEveryTruncationOfARealFile) {
    for (const char* name : {"bc1_256x128_mips.dds", "bc3_64x64_mips.dds", "cube_bc1_16x16_mips.dds"}) {
        SCOPED_TRACE(name);
        const auto bytes = fixture(name);
        for (size_t length = 0; length < bytes.size(); ++length) {
            // The span shortens the view without copying the file. The full length is left out
            // because it is valid, and ASSERT ends the test at the first wrong cut.
            ASSERT_FALSE(parseDdsImage(std::span(bytes).first(length)).has_value()) << "cut at " << length;
        }
    }
}

TEST(ParseDdsImage, IgnoresBytesAfterThePixels) {
    auto bytes = fixture("bc2_64x64_nomips.dds");
    const size_t pixelBytes = bytes.size() - 128;
    // The old size must be taken before this. Growing the vector may move its storage, so it also
    // has to happen before parsing, or the image would refer to freed memory.
    bytes.resize(bytes.size() + 100);
    const auto image = parseDdsImage(bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels.size(), pixelBytes);
}

TEST(DdsSrgbBlockFormat, MapsEveryBlockFormatToItsSrgbVariant) {
    // Formats that are already sRGB map to themselves, and BC1 keeps its distinction between RGB
    // and RGBA.
    const struct {
        VkFormat stored;
        VkFormat reported;
    } cases[] = {
        {VK_FORMAT_BC1_RGB_UNORM_BLOCK, VK_FORMAT_BC1_RGB_SRGB_BLOCK},
        {VK_FORMAT_BC1_RGB_SRGB_BLOCK, VK_FORMAT_BC1_RGB_SRGB_BLOCK},
        {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, VK_FORMAT_BC1_RGBA_SRGB_BLOCK},
        {VK_FORMAT_BC1_RGBA_SRGB_BLOCK, VK_FORMAT_BC1_RGBA_SRGB_BLOCK},
        {VK_FORMAT_BC2_UNORM_BLOCK, VK_FORMAT_BC2_SRGB_BLOCK},
        {VK_FORMAT_BC2_SRGB_BLOCK, VK_FORMAT_BC2_SRGB_BLOCK},
        {VK_FORMAT_BC3_UNORM_BLOCK, VK_FORMAT_BC3_SRGB_BLOCK},
        {VK_FORMAT_BC3_SRGB_BLOCK, VK_FORMAT_BC3_SRGB_BLOCK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ddsSrgbBlockFormat(c.stored), c.reported) << c.stored;
    }
    // Being sRGB or block compressed is not enough: B8G8R8A8_SRGB, BC4 and BC7 give no value, just
    // like the undefined format that the reader reports for files it does not know.
    for (VkFormat other : {VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8A8_SRGB, VK_FORMAT_BC4_UNORM_BLOCK,
                           VK_FORMAT_BC7_SRGB_BLOCK, VK_FORMAT_UNDEFINED}) {
        EXPECT_FALSE(ddsSrgbBlockFormat(other).has_value()) << other;
    }
}
}  // namespace
