#include "view/scene_drawables.h"

#include "geometry/obj_model.h"
#include "geometry/primitives.h"
#include "geometry/tree.h"
#include "scene/descriptors.h"
#include "scene/object_uniforms.h"

#include <kestrel.h>

SceneDrawables sceneDrawables;

namespace {
VkDescriptorSet createTexturedSet(const RenderResources& resources, VkBuffer uniformBuffer, VkImageView texture) {
    const VkDescriptorSet set =
        allocateDescriptorSet(resources.device, resources.descriptorPool, resources.objectSetLayout);
    writeTexturedObjectDescriptors(resources.device, set, uniformBuffer, resources.directionalLightBuffer,
                                   resources.pointLightBuffer, texture, resources.sampler);
    return set;
}

DrawableBinding createTexturedBinding(const RenderResources& resources, VkImageView texture) {
    DrawableBinding binding;
    binding.uniformBuffer = createObjectUniformBuffer();
    binding.descriptorSet = createTexturedSet(resources, binding.uniformBuffer, texture);
    return binding;
}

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
        scene.tacklerUniformBuffers.push_back(createObjectUniformBuffer());
    }
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        scene.tacklerDescriptorSets.push_back(
            createTexturedSet(resources, scene.tacklerUniformBuffers[i], resources.generatedField.view));
    }

    scene.powerUpMesh = createAndUploadIntoGpuMemory(createSphereGeometry(16, 16, 2.0f));
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        scene.powerUpUniformBuffers.push_back(createObjectUniformBuffer());
    }
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        scene.powerUpDescriptorSets.push_back(
            createTexturedSet(resources, scene.powerUpUniformBuffers[k], resources.wood.view));
    }

    scene.treeMesh = createAndUploadIntoGpuMemory(createLSystemTreeGeometry("B[+B]B[-B]B"));
    for (int z = -10; z >= -100; z -= 10) {
        scene.treePositions.emplace_back(-29.0f, -1.0f, static_cast<float>(z));
        scene.treePositions.emplace_back(29.0f, -1.0f, static_cast<float>(z));
    }
    // The tree shaders colour from the mesh; a valid texture still has to be bound for the layout's binding 3.
    for (size_t j = 0; j < scene.treePositions.size(); ++j) {
        const VkBuffer buffer = createObjectUniformBuffer();
        scene.treeUniformBuffers.push_back(buffer);
        scene.treeDescriptorSets.push_back(createTexturedSet(resources, buffer, resources.generatedField.view));
    }
}

void destroySceneUniformBuffers() {
    SceneDrawables& scene = sceneDrawables;
    for (const DrawableBinding* binding : {&scene.faceMask, &scene.shortPlane, &scene.longPlane}) {
        kstDestroyHostCoherentBufferAndItsBackingMemory(binding->uniformBuffer);
    }
    for (const auto* buffers : {&scene.tacklerUniformBuffers, &scene.powerUpUniformBuffers, &scene.treeUniformBuffers}) {
        for (VkBuffer buffer : *buffers) {
            kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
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
