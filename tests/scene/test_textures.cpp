/*
 * Packs the same two RGB float texels into three Vulkan formats and checks the size and content of
 * the resulting bytes. The four-channel formats must also gain an alpha of one.
 */
#include "scene/textures.h"

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
const std::vector<float> kTwoTexels = {0.12381512f, 0.36271706f, 0.07254342f, 1.0f, 1.0f, 1.0f};

TEST(PackFieldTexels, ThreeFloatsStayAsGenerated) {
    const std::vector<uint8_t> packed = packFieldTexels(kTwoTexels, VK_FORMAT_R32G32B32_SFLOAT);
    ASSERT_EQ(packed.size(), kTwoTexels.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(packed.data(), kTwoTexels.data(), packed.size()), 0);
}

// The texture shader cuts out texels with alpha below one half, so the added alpha must be opaque.
TEST(PackFieldTexels, FourFloatsAddAnOpaqueAlpha) {
    const std::vector<uint8_t> packed = packFieldTexels(kTwoTexels, VK_FORMAT_R32G32B32A32_SFLOAT);
    ASSERT_EQ(packed.size(), 2u * 16u);
    std::vector<float> texels(8);
    // Copied out rather than cast, since a byte buffer may not be read through a float pointer.
    std::memcpy(texels.data(), packed.data(), packed.size());
    EXPECT_EQ(texels, (std::vector<float>{0.12381512f, 0.36271706f, 0.07254342f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(PackFieldTexels, HalfFloatsKeepTheColourWithinTheirPrecision) {
    const std::vector<uint8_t> packed = packFieldTexels(kTwoTexels, VK_FORMAT_R16G16B16A16_SFLOAT);
    ASSERT_EQ(packed.size(), 2u * 8u);
    for (size_t texel = 0; texel < 2; ++texel) {
        glm::uint64 bits = 0;
        std::memcpy(&bits, packed.data() + texel * 8, 8);
        // Red comes from the lowest 16 bits, which are the first two bytes on a little-endian
        // machine.
        const glm::vec4 unpacked = glm::unpackHalf4x16(bits);
        for (int channel = 0; channel < 3; ++channel) {
            // A half float has 11 significant bits, so values below 1 are off by less than 0.0005;
            // 1.0 is exact, hence the strict alpha check.
            EXPECT_NEAR(unpacked[channel], kTwoTexels[texel * 3 + static_cast<size_t>(channel)], 1e-3f);
        }
        EXPECT_EQ(unpacked.a, 1.0f);
    }
}
}  // namespace
