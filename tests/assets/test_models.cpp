#include "asset_files.h"

#include "models.h"

#include <tiny_obj_loader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Vec = std::array<float, 3>;

// A model flattened the way the game loads it: one vertex per face corner, in file order.
struct LoadedModel {
    std::vector<Vec> positions;
    std::vector<Vec> normals;
    std::vector<float> colors;  // three floats per vertex, as the colour buffer holds them
};

LoadedModel load(const std::string& relativePath) {
    tinyobj::attrib_t attributes;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    LoadedModel model;
    const bool loaded = tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, assetPath(relativePath).c_str(), nullptr, true, true);
    EXPECT_TRUE(loaded) << warning << error;
    for (const auto& shape : shapes) {
        for (const auto& index : shape.mesh.indices) {
            const auto v = static_cast<size_t>(index.vertex_index);
            model.positions.push_back({attributes.vertices[3 * v], attributes.vertices[3 * v + 1], attributes.vertices[3 * v + 2]});
            EXPECT_GE(index.normal_index, 0);
            const auto n = static_cast<size_t>(std::max(index.normal_index, 0));
            model.normals.push_back({attributes.normals[3 * n], attributes.normals[3 * n + 1], attributes.normals[3 * n + 2]});
            for (size_t k = 0; k < 3; ++k) {
                model.colors.push_back(attributes.colors[3 * v + k]);
            }
        }
    }
    return model;
}

Vec sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(Vec a, Vec b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Stream 2 reads the colour buffer two floats per vertex: vertex i gets floats 2i and 2i + 1.
std::array<float, 2> streamTwoOf(const LoadedModel& model, size_t vertex) {
    return {model.colors[2 * vertex], model.colors[2 * vertex + 1]};
}

// The shared checks: whole triangles, unit normals, outward winding, and colour codes every vertex can read.
void expectSoundMesh(const LoadedModel& model) {
    ASSERT_EQ(model.positions.size() % 3, 0u);
    for (size_t i = 0; i < model.positions.size(); ++i) {
        EXPECT_NEAR(std::sqrt(dot(model.normals[i], model.normals[i])), 1.0f, 2e-3f) << "vertex " << i;
    }
    for (size_t t = 0; t < model.positions.size() / 3; ++t) {
        const Vec face = cross(sub(model.positions[3 * t + 1], model.positions[3 * t]), sub(model.positions[3 * t + 2], model.positions[3 * t]));
        Vec average{0, 0, 0};
        for (size_t k = 0; k < 3; ++k) {
            for (size_t c = 0; c < 3; ++c) {
                average[c] += model.normals[3 * t + k][c];
            }
        }
        EXPECT_GT(dot(face, average), 0.0f) << "triangle " << t << " winds against its normals";
        const auto first = streamTwoOf(model, 3 * t);
        EXPECT_GE(first[0], 2.0f) << "triangle " << t;
        for (size_t k = 0; k < 3; ++k) {
            const auto read = streamTwoOf(model, 3 * t + k);
            EXPECT_EQ(read[0], first[0]) << "triangle " << t;
            EXPECT_EQ(read[1], first[0]) << "triangle " << t;
        }
    }
}

TEST(FootballerModel, IsASmallSoundMeshStandingOnTheField) {
    const LoadedModel model = load("assets/models/Footballer_rigged.obj");
    expectSoundMesh(model);
    EXPECT_LE(model.positions.size() / 3, 3000u);
    Vec low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const Vec& p : model.positions) {
        for (size_t c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    }
    // A resting tackler's body centre is 0.1 above the drawn field, so the soles sit 0.1 below the origin.
    EXPECT_NEAR(low[1], -0.1f, 0.005f);
    EXPECT_NEAR(high[1] - low[1], 1.35f, 0.05f);
    EXPECT_NEAR(low[0], -high[0], 0.01f);
    EXPECT_LT(high[0], 0.5f);
}

// The game turns the model by pi about y to face the runner coming from +z, so its front is -z:
// the face-mask grey lies ahead of the helmet's centre.
TEST(FootballerModel, FacesMinusZ) {
    const LoadedModel model = load("assets/models/Footballer_rigged.obj");
    const float maskCode = colorCode(Color{0.62f, 0.64f, 0.68f});
    float sumZ = 0.0f;
    int count = 0;
    for (size_t i = 0; i < model.positions.size(); ++i) {
        if (streamTwoOf(model, i)[0] == maskCode) {
            sumZ += model.positions[i][2];
            ++count;
        }
    }
    ASSERT_GT(count, 0);
    EXPECT_LT(sumZ / static_cast<float>(count), -0.1f);
}

// Placed as the game places it (at the runner, turned a quarter turn about y, a fifth of its size) and
// seen from the follow camera with a 60 degree view, near plane 0.1.
struct ViewPoint {
    float depth;  // along the view direction
    float x;      // normalised device coordinates, before any aspect stretch
    float y;
};

ViewPoint seenByCamera(Vec model) {
    const Vec world{0.2f * model[2], 0.2f * model[1], -0.2f * model[0]};
    const Vec eye{0.0f, 0.025f, 0.15f};
    const float depth = eye[2] - world[2];
    const float focal = 1.0f / std::tan(0.5f * 1.0471976f);
    return {depth, (world[0] - eye[0]) / depth * focal, (world[1] - eye[1]) / depth * focal};
}

TEST(FaceMaskModel, StaysBeyondTheNearPlaneAndFramesAClearCentre) {
    const LoadedModel model = load("assets/models/facemask.obj");
    expectSoundMesh(model);
    int inView = 0;
    for (const Vec& p : model.positions) {
        const ViewPoint seen = seenByCamera(p);
        ASSERT_GT(seen.depth, 0.1f) << "a bar would be cut by the near plane";
        if (std::fabs(seen.x) < 1.0f && std::fabs(seen.y) < 1.0f) {
            ++inView;
            EXPECT_FALSE(std::fabs(seen.x) < 0.6f && seen.y > -0.4f) << "a bar crosses the middle of the view";
        }
    }
    EXPECT_GT(inView, static_cast<int>(model.positions.size() / 5));
}

}  // namespace
