// The scene drawn with the tree compacted and draws outside the view skipped must be the scene drawn in
// full, pixel for pixel, wherever the runner stands, with normals shown and in wireframe; drawn with coarser
// levels where a pixel cannot show them, it may differ only in a few pixels at the full picture's edges.
// Every scene is drawn on lavapipe with the validation layer.
#include "running_scene.h"

#include "app/bootstrapped_window.h"

#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"
#include "view/scene_drawables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// An 800 x 800 picture's pixels, without the PPM header.
struct Picture {
    std::string pixels;

    int channel(int x, int y, int c) const {
        return static_cast<unsigned char>(pixels[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 3 +
                                                 static_cast<std::size_t>(c)]);
    }
    // The largest difference of one channel between pixel (x, y) here and pixel (u, v) of other.
    int distance(int x, int y, const Picture& other, int u, int v) const {
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            largest = std::max(largest, std::abs(channel(x, y, c) - other.channel(u, v, c)));
        }
        return largest;
    }
};

Picture pictureOf(const std::string& ppm) {
    EXPECT_EQ(ppm.size(), 15u + kSize * kSize * 3);
    EXPECT_EQ(ppm.substr(0, 15), "P6\n800\n800\n255\n");
    return Picture{ppm.substr(15)};
}

// A step this large between neighbouring pixels (3 % of the range) is an edge of the picture: a silhouette,
// a crease, the rim of a highlight, a line of the texture; a flat region changes more gently. A difference
// this large between two pictures is one an eye can see.
constexpr int kEdgeStep = 8;
constexpr int kVisibleDifference = 24;

// Whether a pixel of the picture lies on an edge: some neighbour across a side differs by an edge's step.
bool isOnEdge(const Picture& picture, int x, int y) {
    constexpr std::array<std::array<int, 2>, 4> kSides{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    const int size = static_cast<int>(kSize);
    for (const auto& side : kSides) {
        const int u = x + side[0];
        const int v = y + side[1];
        if (u >= 0 && v >= 0 && u < size && v < size && picture.distance(x, y, picture, u, v) >= kEdgeStep) {
            return true;
        }
    }
    return false;
}

// Whether an edge pixel of the picture lies within one pixel of (x, y), diagonals included.
bool isNearEdge(const Picture& picture, int x, int y) {
    const int size = static_cast<int>(kSize);
    for (int v = std::max(0, y - 1); v <= std::min(size - 1, y + 1); ++v) {
        for (int u = std::max(0, x - 1); u <= std::min(size - 1, x + 1); ++u) {
            if (isOnEdge(picture, u, v)) {
                return true;
            }
        }
    }
    return false;
}

struct Differences {
    std::size_t visible = 0;      // pixels whose colour differs visibly
    std::size_t awayFromEdge = 0; // of them, those not within one pixel of an edge of the full picture
};

Differences differencesFrom(const Picture& full, const Picture& other) {
    Differences differences;
    const int size = static_cast<int>(kSize);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (full.distance(x, y, other, x, y) < kVisibleDifference) {
                continue;
            }
            ++differences.visible;
            if (!isNearEdge(full, x, y)) {
                ++differences.awayFromEdge;
            }
        }
    }
    return differences;
}

// Both scenes' views as <prefix>_<view>.ppm, drawn with the validation layer silent.
void drawEveryViewOfBoth(const fs::path& folder, const std::string& firstPrefix, SceneOptimisations first,
                         const std::string& secondPrefix, SceneOptimisations second, std::uint32_t& firstTreeIndices,
                         std::uint32_t& secondTreeIndices) {
    OutputCapture capture;
    drawEveryView(folder, firstPrefix, first, firstTreeIndices);
    drawEveryView(folder, secondPrefix, second, secondTreeIndices);
    const std::string output = capture.finish();
    EXPECT_FALSE(hasValidationMessage(output)) << output;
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
    drawEveryViewOfBoth(folder, "full", SceneOptimisations{false, false, false}, "optimised",
                        SceneOptimisations{true, true, false}, fullTreeIndices, compactedTreeIndices);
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

// Half a pixel of geometric error moves a silhouette by at most a pixel, so the coarser levels may change only
// pixels at edges, and few of them.
TEST(ScenePicture, SceneWithDetailLevelsDiffersFromFullDetailOnlyInAFewPixelsAtEdges) {
    const TemporaryFolder temporaryFolder("fennick-scene-levels-");
    const fs::path& folder = temporaryFolder.path();
    std::uint32_t treeIndices = 0;
    drawEveryViewOfBoth(folder, "full_detail", SceneOptimisations{true, true, false}, "levels",
                        SceneOptimisations{}, treeIndices, treeIndices);

    constexpr std::size_t kMostDifferingPixels = kSize * kSize / 200;  // 0.5 %
    for (const View& view : kViews) {
        const Picture full = pictureOf(readFile(folder / ("full_detail_" + std::string(view.name) + ".ppm")));
        const Picture levels = pictureOf(readFile(folder / ("levels_" + std::string(view.name) + ".ppm")));
        ASSERT_EQ(levels.pixels.size(), full.pixels.size()) << view.name;
        const Differences differences = differencesFrom(full, levels);
        EXPECT_LE(differences.visible, kMostDifferingPixels) << view.name;
        EXPECT_EQ(differences.awayFromEdge, 0u) << view.name;
    }
}
}  // namespace
