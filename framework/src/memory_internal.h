#pragma once
// How many mip levels the framework gives an image, as a pure function, so it runs without a device.
#include <kestrel.h>

#include <cstdint>

// The levels an image is created with: one for a depth/stencil attachment that is never sampled or copied
// (only level 0 is ever rendered to), the full chain for everything else.
std::uint32_t kstMipLevelCountFor(std::uint32_t width, std::uint32_t height, VkImageUsageFlags usage);
