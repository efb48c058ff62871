// One swapchain recreation as the game makes it when the window changes size (wait for the frames, new
// swapchain, new depth image, the framework's image views and framebuffers, the old ones destroyed), against
// a bare create of the same swapchain replacing the previous one, at 800x800 and at 1280x1024. Needs a
// display of at least 1280x1024 (tools/run_benchmarks.sh provides Xvfb). The validation layer is hidden
// from the loader, so the figures are the game's own cost.
#include "app/bootstrapped_window.h"
#include "app/swapchain_recreation.h"
#include "app/vulkan_bootstrap.h"
#include "support/output_capture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

void checkExtent(benchmark::State& state, const VulkanContext& context) {
    if (context.swapchainExtent.width != static_cast<uint32_t>(state.range(0)) ||
        context.swapchainExtent.height != static_cast<uint32_t>(state.range(1))) {
        state.SkipWithError("the window did not get the asked size (is the screen at least 1280x1024?)");
    }
}

// The game's window, Vulkan objects and framework at one size, brought up and torn down as the run does.
// The log lines of every recreation would otherwise fill the report; the reporter writes after each run.
void BM_SwapchainRecreation(benchmark::State& state) {
    const OutputCapture quiet;
    BootstrappedWindow game(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    checkExtent(state, game.context);
    const VkExtent2D extent = game.context.swapchainExtent;
    for (auto _ : state) {
        // What the frame loop does after a resize; called directly, since the size stays the same here.
        const VkSurfaceCapabilitiesKHR capabilities =
            querySurfaceCapabilities(game.context.physicalDevice, game.context.surface);
        replaceSwapchain(game.context, capabilities, extent, true);
    }
}

void BM_BareSwapchainCreate(benchmark::State& state) {
    const OutputCapture quiet;
    BootstrappedWindow game(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    checkExtent(state, game.context);
    const VkExtent2D extent = game.context.swapchainExtent;
    for (auto _ : state) {
        const VkSwapchainKHR previous = game.context.swapchain;
        createSwapchain(game.context, extent, previous);
        vkDestroySwapchainKHR(game.context.device, previous, nullptr);
    }
    // The framework's views still name the first swapchain's images; they are replaced before the teardown.
    kstReplaceSwapchain(makeSwapchainConfig(game.context, true));
}

BENCHMARK(BM_SwapchainRecreation)->Args({800, 800})->Args({1280, 1024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSwapchainCreate)->Args({800, 800})->Args({1280, 1024})->Unit(benchmark::kMillisecond);

}  // namespace
