// Generation costs of the meshes and the image built at start-up.
#include "core/pseudo_random.h"
#include "geometry/field_texture.h"
#include "geometry/tree.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
void BM_CreateLSystemTreeGeometry(benchmark::State& state) {
    for (auto _ : state) {
        GeometryData tree = createLSystemTreeGeometry("B[+B]B[-B]B");
        benchmark::DoNotOptimize(tree.positions.data());
    }
}
BENCHMARK(BM_CreateLSystemTreeGeometry)->Unit(benchmark::kMillisecond);

void BM_GenerateFieldTexture(benchmark::State& state) {
    std::vector<float> pixels(1280 * 720 * 3);
    for (auto _ : state) {
        resetPseudoRandom();
        generateFieldTexture(pixels.data(), 1280, 720);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GenerateFieldTexture)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
