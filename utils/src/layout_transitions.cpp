/*
 * Records image layout changes as pipeline barriers, by one of two routes chosen at run time from
 * the process-wide synchronization2 state. Both routes take the same image, range and layouts from
 * the caller, but each reads its own stage and access masks, so a transition must have both sets
 * filled in consistently.
 */
#include "mxt.h"

VkImageMemoryBarrier mxtImageBarrier(VkImage image, const VkImageSubresourceRange& range, VkImageLayout oldLayout,
                                     VkImageLayout newLayout, VkAccessFlags sourceAccess,
                                     VkAccessFlags destinationAccess) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = sourceAccess;
    barrier.dstAccessMask = destinationAccess;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    // Ignored on both sides means no queue family ownership transfer takes place; the barrier only
    // orders access and changes the layout.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = range;
    return barrier;
}

void mxtRecordLayoutTransition(VkCommandBuffer commandBuffer, VkImage image, const VkImageSubresourceRange& range,
                               const MxtLayoutTransition& transition) {
    // The flag guards the function pointer: it must be true only once cmdPipelineBarrier2 has been
    // loaded, since the pointer is called without a null check.
    if (synchronization2Enabled) {
        VkImageMemoryBarrier2 barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
        barrier.srcStageMask = transition.sourceStage2;
        barrier.srcAccessMask = transition.sourceAccess2;
        barrier.dstStageMask = transition.destinationStage2;
        barrier.dstAccessMask = transition.destinationAccess2;
        barrier.oldLayout = transition.oldLayout;
        barrier.newLayout = transition.newLayout;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = image;
        barrier.subresourceRange = range;
        VkDependencyInfo dependency{};
        dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
        dependency.imageMemoryBarrierCount = 1;
        dependency.pImageMemoryBarriers = &barrier;
        cmdPipelineBarrier2(commandBuffer, &dependency);
        return;
    }
    const VkImageMemoryBarrier barrier = mxtImageBarrier(image, range, transition.oldLayout, transition.newLayout,
                                                         transition.sourceAccess, transition.destinationAccess);
    // Here the stages are arguments of the command, not fields of the barrier as in the branch
    // above. The zero counts leave out global memory and buffer barriers.
    vkCmdPipelineBarrier(commandBuffer, transition.sourceStage, transition.destinationStage, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
}
