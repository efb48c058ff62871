#pragma once
// The one descriptor set layout every drawable uses: three uniform blocks and one texture.
#include <vulkan/vulkan.h>

#include <vector>

// Bindings 0-2: object, directional-light and point-light blocks; binding 3: the texture.
std::vector<VkDescriptorSetLayoutBinding> objectDescriptorSetLayoutBindings();
// The scene's pool: 400 sets, 400 uniform-buffer and 200 image-sampler descriptors; result checked only.
VkDescriptorPool createSceneDescriptorPool(VkDevice device);
// The object layout from the four bindings; result checked only.
VkDescriptorSetLayout createObjectDescriptorSetLayout(VkDevice device,
                                                      const std::vector<VkDescriptorSetLayoutBinding>& bindings);
// One set with the object layout; an exhausted pool is fatal.
VkDescriptorSet allocateDescriptorSet(VkDevice device, VkDescriptorPool pool, VkDescriptorSetLayout layout);
// Writes the object block at binding 0, then the two light blocks at bindings 1 and 2.
void writeObjectDescriptors(VkDevice device, VkDescriptorSet set, VkBuffer objectBuffer,
                            VkBuffer directionalLightBuffer, VkBuffer pointLightBuffer);
// writeObjectDescriptors, then the texture with the sampler at binding 3.
void writeTexturedObjectDescriptors(VkDevice device, VkDescriptorSet set, VkBuffer objectBuffer,
                                    VkBuffer directionalLightBuffer, VkBuffer pointLightBuffer, VkImageView imageView,
                                    VkSampler sampler);
