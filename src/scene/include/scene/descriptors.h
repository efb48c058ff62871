#pragma once
// The one descriptor set layout every drawable uses: three uniform blocks and one texture.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

// Bindings 0-2: object, directional-light and point-light blocks; binding 3: the texture.
std::vector<VkDescriptorSetLayoutBinding> objectDescriptorSetLayoutBindings();
// The scene's descriptor pool and how many more sets of the object layout it holds. Vulkan lets a driver
// refuse a set beyond the sizes its pool was made with, and lavapipe never does: counting makes every
// driver refuse alike.
struct SceneDescriptorPool {
    VkDescriptorPool handle = VK_NULL_HANDLE;
    uint32_t objectSetsLeft = 0;
};

// The scene's pool: 400 sets, 400 uniform-buffer and 200 image-sampler descriptors, so room for 133 object
// sets; a failed creation is fatal.
SceneDescriptorPool createSceneDescriptorPool(VkDevice device);
// The object layout from the four bindings; a failed creation is fatal.
VkDescriptorSetLayout createObjectDescriptorSetLayout(VkDevice device,
                                                      const std::vector<VkDescriptorSetLayoutBinding>& bindings);
// One set with the object layout. An exhausted pool is fatal, after the ERROR line a strict driver's
// VK_ERROR_OUT_OF_POOL_MEMORY gives.
VkDescriptorSet allocateDescriptorSet(VkDevice device, SceneDescriptorPool& pool, VkDescriptorSetLayout layout);
// Writes the object block at binding 0, then the two light blocks at bindings 1 and 2.
void writeObjectDescriptors(VkDevice device, VkDescriptorSet set, VkBuffer objectBuffer,
                            VkBuffer directionalLightBuffer, VkBuffer pointLightBuffer);
// writeObjectDescriptors, then the texture with the sampler at binding 3.
void writeTexturedObjectDescriptors(VkDevice device, VkDescriptorSet set, VkBuffer objectBuffer,
                                    VkBuffer directionalLightBuffer, VkBuffer pointLightBuffer, VkImageView imageView,
                                    VkSampler sampler);
