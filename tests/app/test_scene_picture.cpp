// The scene drawn with the tree compacted and draws outside the view skipped must be the scene drawn in
// full, pixel for pixel, wherever the runner stands, with normals shown and in wireframe. Both are drawn on
// lavapipe with the validation layer.
#include "running_scene.h"

#include "app/bootstrapped_window.h"

#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"
#include "view/scene_drawables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kSize = 800;
constexpr std::uint32_t kSeed = 2024;
// Late enough that every tackler and power-up block is written in the frame itself.
constexpr std::int64_t kElapsedMilliseconds = 1500;

struct View {
    const char* name;
    glm::vec3 runner;
    bool normalsShown;
    bool wireframe = false;
};

const std::vector<View> kViews = {
    {"start_line", {0.0f, 0.0f, 0.0f}, false},     {"middle", {0.0f, 0.0f, -45.0f}, false},
    {"left_edge", {-20.0f, 0.0f, 0.0f}, false},    {"right_edge", {20.0f, 0.0f, 0.0f}, false},
    {"left_middle", {-20.0f, 0.0f, -45.0f}, false}, {"right_middle", {20.0f, 0.0f, -45.0f}, false},
    {"start_line_normals", {0.0f, 0.0f, 0.0f}, true}, {"middle_normals", {0.0f, 0.0f, -45.0f}, true},
    {"right_edge_wireframe", {20.0f, 0.0f, 0.0f}, false, true},
};

// Every view saved as <folder>/<prefix>_<view>.ppm by one scene.
void drawEveryView(const fs::path& folder, const std::string& prefix, SceneOptimisations optimisations,
                   std::uint32_t& treeIndexCount) {
    RunningScene scene(kSize, kSize, kSeed, optimisations);
    treeIndexCount = scene.run.scene.treeMesh.indicesCount;
    for (const View& view : kViews) {
        scene.run.switches.showNormals = view.normalsShown;
        scene.run.switches.wireframeMode = view.wireframe ? 1 : 0;
        scene.drawFrame(view.runner, kElapsedMilliseconds, (folder / (prefix + "_" + view.name)).string());
    }
}

std::size_t differingPixels(const std::string& first, const std::string& second) {
    std::size_t count = 0;
    for (std::size_t at = 0; at + 2 < first.size() && at + 2 < second.size(); at += 3) {
        if (first.compare(at, 3, second, at, 3) != 0) {
            ++count;
        }
    }
    return count;
}

TEST(ScenePicture, CompactedAndCulledSceneIsTheFullSceneAtEveryViewPixelForPixel) {
    const TemporaryFolder temporaryFolder("fennick-scene-picture-");
    const fs::path& folder = temporaryFolder.path();
    std::uint32_t fullTreeIndices = 0;
    std::uint32_t compactedTreeIndices = 0;
    OutputCapture capture;
    drawEveryView(folder, "full", SceneOptimisations{false, false}, fullTreeIndices);
    drawEveryView(folder, "optimised", SceneOptimisations{}, compactedTreeIndices);
    const std::string output = capture.finish();
    EXPECT_FALSE(hasValidationMessage(output)) << output;
    EXPECT_LT(compactedTreeIndices * 10, fullTreeIndices) << "the tree was not compacted";

    for (const View& view : kViews) {
        const std::string full = readFile(folder / ("full_" + std::string(view.name) + ".ppm"));
        const std::string optimised = readFile(folder / ("optimised_" + std::string(view.name) + ".ppm"));
        ASSERT_EQ(full.size(), 15u + kSize * kSize * 3) << view.name;
        ASSERT_EQ(optimised.size(), full.size()) << view.name;
        EXPECT_EQ(full.substr(0, 15), "P6\n800\n800\n255\n") << view.name;
        EXPECT_EQ(differingPixels(full.substr(15), optimised.substr(15)), 0u) << view.name;
    }
}
}  // namespace
