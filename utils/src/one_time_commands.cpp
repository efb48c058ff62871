/*
 * Brackets a short piece of GPU work: the first function hands out a command buffer already
 * recording, the caller records into it, and the second submits it and blocks until the GPU has
 * finished. Both calls need the same device and pool, because the buffer is freed back to the pool
 * it came from.
 */
#include "mxt.h"

#include <cstdint>

VkCommandBuffer mxtBeginOneTimeCommands(VkDevice device, VkCommandPool pool, std::string_view source) {
    VkCommandBufferAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocation.commandPool = pool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    mxtCheckAndRequireVulkanSuccess(vkAllocateCommandBuffers(device, &allocation, &commandBuffer),
                                    "vkAllocateCommandBuffers", source, __LINE__);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    // Promises a single submission, which holds because the buffer is freed after its first one.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    mxtRequireVulkanSuccess(vkBeginCommandBuffer(commandBuffer, &begin), "vkBeginCommandBuffer", source, __LINE__);
    return commandBuffer;
}

void mxtSubmitOneTimeCommandsAndWait(VkDevice device, VkQueue queue, VkCommandPool pool,
                                     VkCommandBuffer commandBuffer, std::string_view source) {
    mxtRequireVulkanSuccess(vkEndCommandBuffer(commandBuffer), "vkEndCommandBuffer", source, __LINE__);
    VkFenceCreateInfo fenceInfo{};
    // With no flags set the fence starts unsignalled; a signalled one could not be passed to the
    // submit.
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence = VK_NULL_HANDLE;
    mxtCheckAndRequireVulkanSuccess(vkCreateFence(device, &fenceInfo, nullptr, &fence), "vkCreateFence", source,
                                    __LINE__);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    mxtCheckAndRequireVulkanSuccess(vkQueueSubmit(queue, 1, &submit, fence), "vkQueueSubmit", source, __LINE__);
    mxtCheckAndRequireVulkanSuccess(vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences",
                                    source, __LINE__);
    // Cleanup must follow the wait, as neither the fence nor the buffer may be destroyed while the
    // submission is pending. The caller's handle is invalid from here on.
    vkDestroyFence(device, fence, nullptr);
    vkFreeCommandBuffers(device, pool, 1, &commandBuffer);
}
