#include "view/scene_drawables.h"

#include "core/asset_path.h"

#include "geometry/detail_levels.h"
#include "geometry/mesh_compaction.h"
#include "geometry/obj_model.h"
#include "geometry/primitives.h"
#include "geometry/tree.h"
#include "scene/draw_mesh.h"

#include <utility>

namespace {
// The OBJ models are opened relative to the working directory when they are there (two levels below a project
// tree), else found in the data root like every asset.
std::string faceMaskModelPath() {
    return findWorkingDirectoryOrAssetFile("../../assets/models/facemask.obj", "assets/models/facemask.obj");
}
std::string footballerModelPath() {
    return findWorkingDirectoryOrAssetFile("../../assets/models/Footballer_rigged.obj",
                                           "assets/models/Footballer_rigged.obj");
}

// An OBJ model arrives with three vertices of its own per triangle; merged, the driver shades each once
// (the footballer falls from 7356 vertices to about a third). What a vertex reads from stream 2 depends on its
// index, so that is made its own attribute first.
GeometryData modelForUpload(const GeometryData& model, const SceneOptimisations& optimisations) {
    return optimisations.compactMeshes ? compactGeometry(withStreamTwoAsTextureCoordinates(model), 0.0f) : model;
}

// Uploads the mesh with its coarser levels when the optimisations choose levels, else alone; levels receives the
// drawable ranges.
GpuGeometry uploadWithLevels(const GeometryData& mesh, const SceneOptimisations& optimisations,
                             std::vector<DetailLevel>& levels) {
    LeveledGeometry leveled = optimisations.chooseDetailLevels ? buildDetailLevels(mesh, kSceneDetailLevelBounds)
                                                                 : buildDetailLevels(mesh, {});
    levels = std::move(leveled.levels);
    return createAndUploadIntoGpuMemory(leveled.mesh);
}

// The tree with its levels when the optimisations choose them, else alone.
GpuGeometry uploadTreeWithLevels(const GeometryData& tree, const LSystemTree& generated,
                                 const SceneOptimisations& optimisations, std::vector<DetailLevel>& levels) {
    if (!optimisations.chooseDetailLevels) {
        return uploadWithLevels(tree, optimisations, levels);
    }
    LeveledGeometry leveled = buildTreeDetailLevels(tree, generated.coarserBranches, kSceneDetailLevelBounds);
    levels = std::move(leveled.levels);
    return createAndUploadIntoGpuMemory(leveled.mesh);
}
}  // namespace

void createFaceMaskAndFieldPlanes(SceneDrawables& scene, const RenderResources& resources,
                                  const SceneOptimisations& optimisations) {
    scene.faceMaskMesh =
        createAndUploadIntoGpuMemory(modelForUpload(loadObjGeometry(faceMaskModelPath(), false), optimisations));
    scene.faceMask = createTexturedBinding(resources, resources.generatedField.view);
    scene.shortPlaneMesh = createAndUploadIntoGpuMemory(createPlaneGeometry(100.0f, 53.0f));
    scene.shortPlane = createTexturedBinding(resources, resources.generatedField.view);
    scene.longPlaneMesh = createAndUploadIntoGpuMemory(createPlaneGeometry(120.0f, 53.0f));
    scene.longPlane = createTexturedBinding(resources, resources.fieldMarkings.view);
}

void createTacklerPowerUpAndTreeDrawables(SceneDrawables& scene, const RenderResources& resources,
                                          const SceneOptimisations& optimisations) {
    const GeometryData footballer = modelForUpload(loadObjGeometry(footballerModelPath(), false), optimisations);
    scene.tacklerMesh = uploadWithLevels(footballer, optimisations, scene.tacklerLevels);
    scene.tacklerBounds = boundingSphereOf(footballer);
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        scene.tacklers.push_back(createTexturedBinding(resources, resources.generatedField.view));
    }

    const GeometryData powerUp = createSphereGeometry(16, 16, 2.0f);
    scene.powerUpMesh = uploadWithLevels(powerUp, optimisations, scene.powerUpLevels);
    scene.powerUpBounds = boundingSphereOf(powerUp);
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        scene.powerUps.push_back(createTexturedBinding(resources, resources.wood.view));
    }

    // Most of the tree's triangles lie at branch tips shrunk far below a pixel.
    LSystemTree generated = createLSystemTree("B[+B]B[-B]B");
    if (!optimisations.chooseDetailLevels) {
        generated.coarserBranches.clear();
    }
    std::vector<std::vector<std::uint32_t>*> branchLists;
    for (CoarserBranches& branches : generated.coarserBranches) {
        branchLists.push_back(&branches.indices);
    }
    const GeometryData tree = optimisations.compactMeshes
                                  ? compactGeometry(generated.mesh, kSubPixelTriangleEdge, branchLists)
                                  : generated.mesh;
    scene.treeMesh = uploadTreeWithLevels(tree, generated, optimisations, scene.treeLevels);
    scene.treeBounds = boundingSphereOf(tree);
    for (int z = -10; z >= -100; z -= 10) {
        scene.treePositions.emplace_back(-29.0f, -1.0f, static_cast<float>(z));
        scene.treePositions.emplace_back(29.0f, -1.0f, static_cast<float>(z));
    }
    // The tree shaders colour from the mesh; a valid texture still has to be bound for the layout's binding 3.
    for (std::size_t j = 0; j < scene.treePositions.size(); ++j) {
        scene.trees.push_back(createTexturedBinding(resources, resources.generatedField.view));
    }
}
