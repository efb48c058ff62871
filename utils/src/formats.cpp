/*
 * Chooses a format by querying every candidate's properties and taking the first whose
 * optimal-tiling features suffice. The query is a replaceable function: it can ask the device, or
 * wrap another query and hide formats from it, so the fallback can be exercised on hardware that
 * supports the first choice. Candidate order therefore decides preference.
 */
#include "mxt.h"

#include "core/log.h"

#include <vulkan/vulkan.hpp>

#include <algorithm>

std::optional<size_t> mxtChooseFormat(const std::vector<VkFormatProperties>& candidateProperties,
                                      VkFormatFeatureFlags requiredFeatures) {
    for (size_t i = 0; i < candidateProperties.size(); ++i) {
        // All required bits must be present at once: with 0x3 required, features 0x1 fail and 0x7
        // pass.
        if ((candidateProperties[i].optimalTilingFeatures & requiredFeatures) == requiredFeatures) {
            return i;
        }
    }
    return std::nullopt;
}

MxtFormatPropertiesQuery mxtDeviceFormatQuery(VkPhysicalDevice physicalDevice) {
    return [physicalDevice](VkFormat format) {
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &properties);
        return properties;
    };
}

MxtFormatPropertiesQuery mxtWithoutFormats(MxtFormatPropertiesQuery query, std::vector<VkFormat> hidden) {
    return [query = std::move(query), hidden = std::move(hidden)](VkFormat format) {
        if (std::find(hidden.begin(), hidden.end(), format) != hidden.end()) {
            // Zeroed feature masks fail any non-zero requirement.
            return VkFormatProperties{};
        }
        return query(format);
    };
}

std::string mxtFormatName(VkFormat format) { return vk::to_string(static_cast<vk::Format>(format)); }

VkFormat mxtSelectFormat(const std::vector<VkFormat>& candidates, VkFormatFeatureFlags requiredFeatures,
                         const MxtFormatPropertiesQuery& query, const std::string& purpose) {
    std::vector<VkFormatProperties> properties;
    for (VkFormat candidate : candidates) {
        // Keeps the order of candidates, so the chosen index is valid for both lists.
        properties.push_back(query(candidate));
    }
    const std::optional<size_t> chosen = mxtChooseFormat(properties, requiredFeatures);
    // An empty candidate list ends here too.
    if (!chosen) {
        FATAL(kSourceUtils, "The device supports none of the formats for the " + purpose + ".");
    }
    if (*chosen > 0) {
        LOG_INFO(kSourceUtils, "The " + purpose + " uses " + mxtFormatName(candidates[*chosen]) + ", as the device " +
                                   "does not support " + mxtFormatName(candidates[0]) + " for it");
    }
    return candidates[*chosen];
}
