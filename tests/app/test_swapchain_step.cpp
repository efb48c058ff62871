/*
 * Checks, from a table, how a frame chooses between drawing, recreating the swapchain and being
 * skipped.
 */
#include "app/swapchain_step.h"

#include <gtest/gtest.h>

namespace {
TEST(ChooseSwapchainStep, EveryCase) {
    constexpr VkExtent2D kCurrent{800, 600};
    // An out-of-date swapchain is recreated even at 800 x 600, whereas a mere resize request needs
    // a size that differs from kCurrent. A surface with a zero side cannot carry a swapchain and
    // gives Skip, but only once something was asked for: the first row has a 0 x 0 surface and
    // still draws.
    const struct {
        const char* what;
        bool requested;
        bool outOfDate;
        VkExtent2D surface;
        SwapchainStep expected;
    } cases[] = {
        {"nothing asked for draws, whatever the surface says", false, false, {0, 0}, SwapchainStep::Draw},
        {"a resize to a new size recreates", true, false, {1024, 600}, SwapchainStep::Recreate},
        {"a resize that keeps the size draws on", true, false, {800, 600}, SwapchainStep::Draw},
        {"out of date at the same size still recreates", false, true, {800, 600}, SwapchainStep::Recreate},
        {"out of date at a new size recreates", false, true, {640, 480}, SwapchainStep::Recreate},
        {"both at the same size recreate", true, true, {800, 600}, SwapchainStep::Recreate},
        {"a minimised window skips the frame", true, false, {0, 0}, SwapchainStep::Skip},
        {"no width skips", false, true, {0, 600}, SwapchainStep::Skip},
        {"no height skips", true, true, {800, 0}, SwapchainStep::Skip},
        {"one side changed recreates", true, false, {800, 601}, SwapchainStep::Recreate},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseSwapchainStep(c.requested, c.outOfDate, c.surface, kCurrent), c.expected) << c.what;
    }
}
}  // namespace
