// Generation costs of the meshes and the image built at start-up.
#include "core/asset_path.h"
#include "core/pseudo_random.h"
#include "geometry/detail_levels.h"
#include "geometry/field_texture.h"
#include "geometry/mesh_compaction.h"
#include "geometry/obj_model.h"
#include "geometry/primitives.h"
#include "geometry/tree.h"
#include "scene/draw_mesh.h"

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

// The copy of the tree the scene uploads: without its sub-pixel triangles and with duplicates merged.
void BM_CompactTreeGeometry(benchmark::State& state) {
    const GeometryData tree = createLSystemTreeGeometry("B[+B]B[-B]B");
    for (auto _ : state) {
        GeometryData compacted = compactGeometry(tree, kSubPixelTriangleEdge);
        benchmark::DoNotOptimize(compacted.positions.data());
    }
}
BENCHMARK(BM_CompactTreeGeometry)->Unit(benchmark::kMillisecond);

// What the detail levels add to start-up: the footballer's, the power-up sphere's and the tree's levels, each
// built from the mesh the scene uploads (the coarser branches are made with the tree, and counted in
// BM_CreateLSystemTreeGeometry).
void BM_BuildSceneDetailLevels(benchmark::State& state) {
    const std::string footballerPath = findWorkingDirectoryOrAssetFile("../../assets/models/Footballer_rigged.obj",
                                                                       "assets/models/Footballer_rigged.obj");
    const std::vector<GeometryData> meshes{
        compactGeometry(withStreamTwoAsTextureCoordinates(loadObjGeometry(footballerPath, false)), 0.0f),
        createSphereGeometry(16, 16, 2.0f)};
    LSystemTree tree = createLSystemTree("B[+B]B[-B]B");
    std::vector<std::vector<std::uint32_t>*> branchLists;
    for (CoarserBranches& branches : tree.coarserBranches) {
        branchLists.push_back(&branches.indices);
    }
    const GeometryData compactedTree = compactGeometry(tree.mesh, kSubPixelTriangleEdge, branchLists);
    for (auto _ : state) {
        for (const GeometryData& mesh : meshes) {
            LeveledGeometry leveled = buildDetailLevels(mesh, kSceneDetailLevelBounds);
            benchmark::DoNotOptimize(leveled.mesh.indices.data());
        }
        LeveledGeometry leveledTree = buildTreeDetailLevels(compactedTree, tree.coarserBranches, kSceneDetailLevelBounds);
        benchmark::DoNotOptimize(leveledTree.mesh.indices.data());
    }
}
BENCHMARK(BM_BuildSceneDetailLevels)->Unit(benchmark::kMillisecond);

void BM_GenerateFieldTexture(benchmark::State& state) {
    std::vector<float> pixels(1280 * 720 * 3);
    for (auto _ : state) {
        resetPseudoRandom();
        generateFieldTexture(pixels.data(), 1280, 720);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GenerateFieldTexture)->Unit(benchmark::kMillisecond);

// The floor under the field texture: its 1,752,216 draws from the generator alone, for comparing ratios.
void BM_FieldTextureDrawsAlone(benchmark::State& state) {
    for (auto _ : state) {
        resetPseudoRandom();
        long long sum = 0;
        for (int draw = 0; draw < 2 * (1280 * 720 - 45492); ++draw) {
            sum += nextPseudoRandom();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FieldTextureDrawsAlone)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
