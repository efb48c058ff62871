/*
 * Finds a memory type by passing the device's memory properties to the framework's selector and
 * making an empty answer fatal, so callers receive an index they need not check.
 */
#include "mxt.h"

#include "core/log.h"

#include <optional>

uint32_t mxtFindMemoryTypeIndexIn(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                                  VkMemoryPropertyFlags requiredProperties) {
    const std::optional<uint32_t> type = kstSelectMemoryType(properties, typeBits, requiredProperties);
    // Tests the optional, not its value, because index 0 is a valid memory type.
    if (!type) {
        FATAL(kSourceUtils, "ERROR: Couldn't find suitable memory.");
    }
    return *type;
}

uint32_t mxtFindMemoryTypeIndex(uint32_t typeBits, VkPhysicalDevice physicalDevice,
                                VkMemoryPropertyFlags requiredProperties) {
    VkPhysicalDeviceMemoryProperties properties{};
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &properties);
    return mxtFindMemoryTypeIndexIn(properties, typeBits, requiredProperties);
}
