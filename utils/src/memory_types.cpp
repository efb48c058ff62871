#include "mxt.h"

#include "core/log.h"

uint32_t mxtFindMemoryTypeIndexIn(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                                  VkMemoryPropertyFlags requiredProperties) {
    for (uint32_t i = 0; i < properties.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; ++i) {
        const bool allowed = (typeBits & (1u << i)) != 0;
        const bool hasAll = (properties.memoryTypes[i].propertyFlags & requiredProperties) == requiredProperties;
        if (allowed && hasAll) {
            return i;
        }
    }
    FATAL(kSourceUtils, "ERROR: Couldn't find suitable memory.");
}

uint32_t mxtFindMemoryTypeIndex(uint32_t typeBits, VkPhysicalDevice physicalDevice,
                                VkMemoryPropertyFlags requiredProperties) {
    VkPhysicalDeviceMemoryProperties properties{};
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &properties);
    return mxtFindMemoryTypeIndexIn(properties, typeBits, requiredProperties);
}
