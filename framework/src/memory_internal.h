#pragma once
// Memory-type selection as a pure function of a memory-properties table, so it runs without a device.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>

// The allowed type (bit set in memoryTypeBits) that has every bit of requiredFlags and the strictly largest
// heap, walking from index 0 so that equal heaps keep the lowest index; nullopt when no type qualifies.
std::optional<std::uint32_t> kstSelectMemoryType(const VkPhysicalDeviceMemoryProperties& properties,
                                                 std::uint32_t memoryTypeBits, VkMemoryPropertyFlags requiredFlags);

// The number of levels of a full mip chain down to 1x1 for a width x height image.
std::uint32_t kstFullMipLevelCount(std::uint32_t width, std::uint32_t height);

// The levels an image is created with: one for a depth/stencil attachment that is never sampled or copied
// (only level 0 is ever rendered to), the full chain for everything else.
std::uint32_t kstMipLevelCountFor(std::uint32_t width, std::uint32_t height, VkImageUsageFlags usage);
