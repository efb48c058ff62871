#include "app/swapchain_step.h"

SwapchainStep chooseSwapchainStep(bool recreationRequested, bool outOfDate, VkExtent2D surfaceExtent,
                                  VkExtent2D currentExtent) {
    if (!recreationRequested && !outOfDate) {
        return SwapchainStep::Draw;
    }
    if (surfaceExtent.width == 0 || surfaceExtent.height == 0) {
        return SwapchainStep::Skip;
    }
    // A window that reports the size it already has (a full-screen window settling) needs no new swapchain.
    const bool sameExtent = surfaceExtent.width == currentExtent.width && surfaceExtent.height == currentExtent.height;
    return sameExtent && !outOfDate ? SwapchainStep::Draw : SwapchainStep::Recreate;
}
