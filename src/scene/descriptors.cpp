/*
 * Creates the descriptor pool and set layout for drawables, hands out sets and points them at
 * buffers and textures. The binding list is the common ground: the pool's capacity is computed
 * from it, and the write functions use its binding numbers and types. A set is allocated first and
 * written afterwards, and it must be written before a draw reads it. Allocation keeps its own
 * count of remaining sets and consults it before asking the driver.
 */
#include "scene/descriptors.h"

#include "core/log.h"

#include <mxt.h>

#include <algorithm>
#include <array>

// The numbers and types here must agree with the write functions below and with the shaders;
// changing the descriptor counts also changes how many sets the pool is reckoned to hold.
std::vector<VkDescriptorSetLayoutBinding> objectDescriptorSetLayoutBindings() {
    constexpr VkShaderStageFlags kVertexAndFragment = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    return {
        {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, kVertexAndFragment, nullptr},
        {1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, kVertexAndFragment, nullptr},
        {2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, kVertexAndFragment, nullptr},
        {3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    };
}

namespace {
// How many sets with these bindings fit into a pool of maxSets sets and these sizes.
uint32_t setsThatFit(uint32_t maxSets, const std::array<VkDescriptorPoolSize, 2>& sizes,
                     const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    // The scarcest resource decides. Three uniform buffers per set give 400 / 3 = 133, one sampler
    // gives 200 / 1 = 200, so the smallest of 400, 133 and 200 is 133.
    uint32_t sets = maxSets;
    for (const VkDescriptorPoolSize& size : sizes) {
        uint32_t perSet = 0;
        for (const VkDescriptorSetLayoutBinding& binding : bindings) {
            perSet += binding.descriptorType == size.type ? binding.descriptorCount : 0;
        }
        // A type that no binding uses sets no limit, and would otherwise divide by zero.
        if (perSet > 0) {
            sets = std::min(sets, size.descriptorCount / perSet);
        }
    }
    return sets;
}
}  // namespace

SceneDescriptorPool createSceneDescriptorPool(VkDevice device) {
    const std::array<VkDescriptorPoolSize, 2> sizes{{
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 400},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 200},
    }};
    // The flags stay zero, so sets cannot be freed one by one; they last until the pool is reset
    // or destroyed.
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.maxSets = 400;
    info.poolSizeCount = static_cast<uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    SceneDescriptorPool pool;
    mxtCheckAndRequireVulkanSuccess(vkCreateDescriptorPool(device, &info, nullptr, &pool.handle),
                                    "vkCreateDescriptorPool", kSourceMain, __LINE__);
    // Uses the same limits the pool was created with, so the count follows when they are edited.
    // It holds only for sets of the object layout.
    pool.objectSetsLeft = setsThatFit(info.maxSets, sizes, objectDescriptorSetLayoutBindings());
    return pool;
}

// The bindings are read during the call only, so the caller's vector may go away afterwards.
VkDescriptorSetLayout createObjectDescriptorSetLayout(VkDevice device,
                                                      const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    mxtCheckAndRequireVulkanSuccess(vkCreateDescriptorSetLayout(device, &info, nullptr, &layout),
                                    "vkCreateDescriptorSetLayout", kSourceMain, __LINE__);
    return layout;
}

VkDescriptorSet allocateDescriptorSet(VkDevice device, SceneDescriptorPool& pool, VkDescriptorSetLayout layout) {
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = pool.handle;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    // At zero the driver is not asked at all: the result is set to the out-of-memory code and
    // takes the same failure path as a real refusal.
    const VkResult result =
        pool.objectSetsLeft == 0 ? VK_ERROR_OUT_OF_POOL_MEMORY : vkAllocateDescriptorSets(device, &info, &set);
    checkVulkanResult(result, kSourceMain, __LINE__);
    if (result != VK_SUCCESS) {
        FATAL(kSourceMain, "Allocating a new descriptor set from the given pool and of the given layout failed.");
    }
    // Nothing in this file raises the count again, so it limits the sets allocated over the pool's
    // life, not those in use at one time.
    --pool.objectSetsLeft;
    return set;
}

namespace {
// The returned struct keeps the buffer pointer, so the pointed-to info must live until
// vkUpdateDescriptorSets has run; callers hold it in a named local.
VkWriteDescriptorSet uniformBufferWrite(VkDescriptorSet set, uint32_t binding, const VkDescriptorBufferInfo* buffer) {
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.dstArrayElement = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    write.pBufferInfo = buffer;
    return write;
}
}  // namespace

// The set must not be in use by pending GPU work while it is updated. Each range runs from offset
// 0 to the buffer's end, so the buffer's full size must fit the device's uniform range limit.
void writeObjectDescriptors(VkDevice device, VkDescriptorSet set, VkBuffer objectBuffer,
                            VkBuffer directionalLightBuffer, VkBuffer pointLightBuffer) {
    const VkDescriptorBufferInfo object{objectBuffer, 0, VK_WHOLE_SIZE};
    const VkWriteDescriptorSet objectWrite = uniformBufferWrite(set, 0, &object);
    vkUpdateDescriptorSets(device, 1, &objectWrite, 0, nullptr);

    const VkDescriptorBufferInfo directional{directionalLightBuffer, 0, VK_WHOLE_SIZE};
    const VkDescriptorBufferInfo point{pointLightBuffer, 0, VK_WHOLE_SIZE};
    const std::array<VkWriteDescriptorSet, 2> lightWrites{uniformBufferWrite(set, 1, &directional),
                                                          uniformBufferWrite(set, 2, &point)};
    vkUpdateDescriptorSets(device, static_cast<uint32_t>(lightWrites.size()), lightWrites.data(), 0, nullptr);
}

void writeTexturedObjectDescriptors(VkDevice device, VkDescriptorSet set, VkBuffer objectBuffer,
                                    VkBuffer directionalLightBuffer, VkBuffer pointLightBuffer, VkImageView imageView,
                                    VkSampler sampler) {
    writeObjectDescriptors(device, set, objectBuffer, directionalLightBuffer, pointLightBuffer);
    // The layout is a promise, not a transition: the image must already be in it when a draw
    // samples the texture.
    const VkDescriptorImageInfo image{sampler, imageView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    // Zero-initialization also leaves dstArrayElement at 0, the binding's single element.
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = 3;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
}
