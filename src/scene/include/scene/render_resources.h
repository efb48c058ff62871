#pragma once
// The render resources every drawable shares, made at start-up after the framework and kept to shutdown.
#include "scene/descriptors.h"
#include "scene/pipeline_tables.h"
#include "scene/textures.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

struct RenderResources {
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::vector<VkDescriptorSetLayoutBinding> objectBindings;
    PipelineTable texturePipelines{};
    PipelineTable powerupPipelines{};
    // Allocation uses it up through the const resources every drawable is made from, as Vulkan's own
    // handle would.
    mutable SceneDescriptorPool descriptorPool;
    VkDescriptorSetLayout objectSetLayout = VK_NULL_HANDLE;
    VkBuffer directionalLightBuffer = VK_NULL_HANDLE;
    VkBuffer pointLightBuffer = VK_NULL_HANDLE;
    VkCommandPool uploadCommandPool = VK_NULL_HANDLE;
    TextureImage wood;
    TextureImage tiles;
    TextureImage fieldMarkings;
    TextureImage spriteFont;
    TextureImage generatedField;
    TextureImage win;
    TextureImage lose;
    VkSampler sampler = VK_NULL_HANDLE;
};

// Bindings, both pipeline tables, pool, layout, light buffers, upload pool, the seven textures, the sampler.
// formats answers the format choices; an empty query asks the physical device.
RenderResources createRenderResources(VkPhysicalDevice physicalDevice, VkDevice device, VkQueue queue,
                                      uint32_t queueFamilyIndex, const MxtFormatPropertiesQuery& formats = {});
// Destroys the object layout, the pool with every set allocated from it, the sampler, the light buffers, the
// textures with the upload pool, then the pipelines; the device must be idle and the framework initialised.
void destroyRenderResources(RenderResources& resources);

// The run's render resources, owned: destroyed, it destroys them (destroyRenderResources) unless empty.
struct OwnedRenderResources {
    RenderResources resources;

    OwnedRenderResources() = default;
    OwnedRenderResources(const OwnedRenderResources&) = delete;
    OwnedRenderResources& operator=(const OwnedRenderResources&) = delete;
    ~OwnedRenderResources();
};
