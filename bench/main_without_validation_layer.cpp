// The main of the benchmarks that bring Vulkan up in their own process: the validation layer is hidden
// before any instance is made, as a player without it runs the game.
#include "no_validation_layer.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    hideValidationLayerFromThisProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
