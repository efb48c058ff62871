/*
 * Checks the choice of a Vulkan memory type on hand-built property tables, without a device. A
 * type qualifies when its bit is set in the mask and it has the required flags; heap size decides
 * between qualifying types, and the lower index wins on one heap. When none qualifies, the call
 * must raise an error and log it.
 */
#include <mxt.h>

#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>

namespace {
using testing::MatchesRegex;

constexpr VkMemoryPropertyFlags kDeviceLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags kHostVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags kHostVisibleCoherent =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// Puts the given types, in order, on a single 1 GiB heap, so that heap size cannot influence the
// choice. The list position becomes the type index that the masks refer to.
VkPhysicalDeviceMemoryProperties memoryPropertiesWith(std::initializer_list<VkMemoryPropertyFlags> typeFlags) {
    VkPhysicalDeviceMemoryProperties properties{};
    properties.memoryHeapCount = 1;
    properties.memoryHeaps[0].size = 1u << 30;
    for (VkMemoryPropertyFlags flags : typeFlags) {
        properties.memoryTypes[properties.memoryTypeCount++] = {flags, 0};
    }
    return properties;
}

// On one heap the first allowed type with every required flag wins.
TEST(FindMemoryTypeIndex, FirstAllowedTypeWithEveryRequiredFlagWins) {
    // Bit i of typeBits allows type i. In the first case 0b0110 allows types 1 and 2, so type 0 is
    // out although its flags fit, and 1 is expected.
    const struct {
        const char* what;
        VkPhysicalDeviceMemoryProperties properties;
        uint32_t typeBits;
        uint32_t expected;
    } cases[] = {
        {"type 1 wins although type 2 qualifies too",
         memoryPropertiesWith({kHostVisibleCoherent, kHostVisibleCoherent, kHostVisibleCoherent}), 0b0110, 1},
        {"a type with only one of the flags is skipped",
         memoryPropertiesWith({kHostVisibleCoherent, kHostVisible, kHostVisibleCoherent}), 0b0110, 2},
        {"extra flags on a type do not matter",
         memoryPropertiesWith({kDeviceLocal, kHostVisibleCoherent | kDeviceLocal}), 0b0011, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mxtFindMemoryTypeIndexIn(c.properties, c.typeBits, kHostVisibleCoherent), c.expected) << c.what;
    }
}

// The screenshot's memory follows the framework's one rule: among qualifying types the largest heap wins.
TEST(FindMemoryTypeIndex, ALaterTypeOnAStrictlyLargerHeapWins) {
    VkPhysicalDeviceMemoryProperties properties{};
    properties.memoryHeapCount = 2;
    // 256 MiB against 1 GiB: both types are allowed and qualify, so taking simply the first would
    // give 0 instead of 1.
    properties.memoryHeaps[0].size = 256u << 20;
    properties.memoryHeaps[1].size = 1u << 30;
    properties.memoryTypeCount = 2;
    properties.memoryTypes[0] = {kHostVisibleCoherent | kDeviceLocal, 0};
    properties.memoryTypes[1] = {kHostVisibleCoherent, 1};
    EXPECT_EQ(mxtFindMemoryTypeIndexIn(properties, 0b11, kHostVisibleCoherent), 1u);
}

TEST(FindMemoryTypeIndex, NoMatchingTypeIsFatalWithTheUtilsMessage) {
    // In the second case only type 1 is allowed, and it lacks the coherent flag. In the third,
    // 0b1110 allows types 1 to 3 while the table has just type 0.
    const struct {
        const char* what;
        VkPhysicalDeviceMemoryProperties properties;
        uint32_t typeBits;
    } cases[] = {
        {"no allowed bits", memoryPropertiesWith({kHostVisibleCoherent}), 0},
        {"the qualifying type is not allowed", memoryPropertiesWith({kHostVisibleCoherent, kHostVisible}), 0b0010},
        {"allowed bits beyond the type count", memoryPropertiesWith({kDeviceLocal}), 0b1110},
    };
    for (const auto& c : cases) {
        const CapturedCall call =
            captureCall([&] { mxtFindMemoryTypeIndexIn(c.properties, c.typeBits, kHostVisibleCoherent); });
        EXPECT_EQ(call.error, "ERROR: Couldn't find suitable memory.") << c.what << ": no error raised";
        // The message carries its own "ERROR: " prefix, so the word appears twice on the line.
        EXPECT_THAT(call.output,
                    MatchesRegex(literalLogLine("ERROR", "ERROR: Couldn't find suitable memory.", "Utils") + "\n"))
            << c.what;
    }
}
}  // namespace
