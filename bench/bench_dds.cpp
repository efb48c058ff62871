// DDS loading as the game does it for one texture: every level of a 1024x1024 BC1 file, each call reading
// and parsing the whole file again. Needs a display (tools/run_benchmarks.sh starts one) and lavapipe.
#include "dds_reader.h"
#include "framework/dds_test_files.h"
#include "support/lavapipe_device.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"

#include <kestrel.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
constexpr uint32_t kSide = 1024;
constexpr uint32_t kLevelCount = 11;

// A 1024x1024 BC1 file with its full mip chain, written once into the temporary folder.
const std::string& bc1FilePath() {
    static const TemporaryFolder folder("fennick-bench-dds-");
    static const std::string path = [] {
        size_t pixelBytes = 0;
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            const size_t blocks = std::max<size_t>((kSide >> level) / 4, 1);
            pixelBytes += blocks * blocks * 8;
        }
        DdsFileDescription description{.width = kSide, .height = kSide, .mipMapCount = kLevelCount};
        description.pixelByteCount = pixelBytes;
        const std::string written = (folder / "bc1_1024.dds").string();
        writeDdsTestFile(written, makeDdsFile(description));
        return written;
    }();
    return path;
}

LavapipeOptions frameworkWindowOptions() {
    LavapipeOptions options;
    options.name = "bench_dds";
    options.windowExtent = vk::Extent2D(256, 256);
    return options;
}

// The framework initialised on a lavapipe window and swapchain; torn down in reverse order.
struct InitialisedFramework {
    LavapipeDevice lavapipe{frameworkWindowOptions()};
    SwapchainImages swapchain = createSwapchain(lavapipe);
    bool frameworkUp = kstInitFramework(lavapipe.instance, lavapipe.surface, lavapipe.physicalDevice, lavapipe.device,
                                        lavapipe.queue, lavapipe.queueFamilyIndex, swapchainConfigFor(swapchain));

    ~InitialisedFramework() {
        if (frameworkUp) {
            kstDestroyFramework();
        }
        lavapipe.device.destroySwapchainKHR(swapchain.swapchain);
    }
};

// The pure part: read and parse the file once per level, as the information function does.
void BM_ParseEveryLevelOf1024Bc1File(benchmark::State& state) {
    const std::string& path = bc1FilePath();
    for (auto _ : state) {
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            const auto bytes = readDdsTestFile(path);
            const auto image = parseDdsImage(bytes);
            benchmark::DoNotOptimize(ddsLevelPixels(*image, 0, 0, level).data());
        }
    }
}
BENCHMARK(BM_ParseEveryLevelOf1024Bc1File)->Unit(benchmark::kMillisecond);

void BM_GetInfoOfEveryLevelOf1024Bc1File(benchmark::State& state) {
    const std::string& path = bc1FilePath();
    for (auto _ : state) {
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            benchmark::DoNotOptimize(kstGetDdsImageLevelInfo(path.c_str(), level));
        }
    }
}
BENCHMARK(BM_GetInfoOfEveryLevelOf1024Bc1File)->Unit(benchmark::kMillisecond);

// What the texture loader does per level: the information, then a staging buffer that is destroyed after use.
void BM_LoadEveryLevelOf1024Bc1FileIntoStagingBuffers(benchmark::State& state) {
    static const auto framework = std::make_unique<InitialisedFramework>();
    const std::string& path = bc1FilePath();
    // Every load prints a progress line.
    const OutputCapture silence;
    for (auto _ : state) {
        for (uint32_t level = 0; level < kLevelCount; ++level) {
            benchmark::DoNotOptimize(kstGetDdsImageLevelInfo(path.c_str(), level));
            const VkBuffer buffer = kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), level);
            kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
        }
    }
}
BENCHMARK(BM_LoadEveryLevelOf1024Bc1FileIntoStagingBuffers)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
