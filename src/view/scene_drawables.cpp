#include "view/scene_drawables.h"

#include "geometry/obj_model.h"
#include "geometry/primitives.h"
#include "geometry/tree.h"

SceneDrawables sceneDrawables;

namespace {
// The OBJ models are opened relative to the working directory, which is two levels below the project.
constexpr const char* kFaceMaskModel = "../../assets/models/facemask.obj";
constexpr const char* kFootballerModel = "../../assets/models/Footballer_rigged.obj";
}  // namespace

void createFaceMaskAndFieldPlanes(const RenderResources& resources) {
    sceneDrawables.faceMaskMesh = createAndUploadIntoGpuMemory(loadObjGeometry(kFaceMaskModel, false));
    sceneDrawables.faceMask = createTexturedBinding(resources, resources.generatedField.view);
    sceneDrawables.shortPlaneMesh = createAndUploadIntoGpuMemory(createPlaneGeometry(100.0f, 53.0f));
    sceneDrawables.shortPlane = createTexturedBinding(resources, resources.generatedField.view);
    sceneDrawables.longPlaneMesh = createAndUploadIntoGpuMemory(createPlaneGeometry(120.0f, 53.0f));
    sceneDrawables.longPlane = createTexturedBinding(resources, resources.fieldMarkings.view);
}

void createTacklerPowerUpAndTreeDrawables(const RenderResources& resources) {
    SceneDrawables& scene = sceneDrawables;
    scene.tacklerMesh = createAndUploadIntoGpuMemory(loadObjGeometry(kFootballerModel, false));
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        scene.tacklers.push_back(createTexturedBinding(resources, resources.generatedField.view));
    }

    scene.powerUpMesh = createAndUploadIntoGpuMemory(createSphereGeometry(16, 16, 2.0f));
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        scene.powerUps.push_back(createTexturedBinding(resources, resources.wood.view));
    }

    scene.treeMesh = createAndUploadIntoGpuMemory(createLSystemTreeGeometry("B[+B]B[-B]B"));
    for (int z = -10; z >= -100; z -= 10) {
        scene.treePositions.emplace_back(-29.0f, -1.0f, static_cast<float>(z));
        scene.treePositions.emplace_back(29.0f, -1.0f, static_cast<float>(z));
    }
    // The tree shaders colour from the mesh; a valid texture still has to be bound for the layout's binding 3.
    for (std::size_t j = 0; j < scene.treePositions.size(); ++j) {
        scene.trees.push_back(createTexturedBinding(resources, resources.generatedField.view));
    }
}

void destroySceneUniformBuffers() {
    const SceneDrawables& scene = sceneDrawables;
    for (const DrawableBinding& binding : {scene.faceMask, scene.shortPlane, scene.longPlane}) {
        destroyDrawableBinding(binding);
    }
    for (const std::vector<DrawableBinding>* bindings : {&scene.tacklers, &scene.powerUps, &scene.trees}) {
        for (const DrawableBinding& binding : *bindings) {
            destroyDrawableBinding(binding);
        }
    }
}

void destroySceneMeshes() {
    SceneDrawables& scene = sceneDrawables;
    for (GpuGeometry* mesh : {&scene.faceMaskMesh, &scene.shortPlaneMesh, &scene.longPlaneMesh, &scene.tacklerMesh,
                              &scene.powerUpMesh, &scene.treeMesh}) {
        mesh->destroy();
    }
    scene = SceneDrawables{};
}
