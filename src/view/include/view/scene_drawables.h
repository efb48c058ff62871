#pragma once
// The meshes drawn in world space, each instance with its own uniform buffer and descriptor set.
// Built once by the world creation, drawn every frame, released at shutdown.
#include "game/game_objects.h"
#include "geometry/geometry_data.h"
#include "scene/render_resources.h"

#include <glm/vec3.hpp>
#include <vulkan/vulkan.h>

#include <vector>

// A uniform buffer and the descriptor set that points at it.
struct DrawableBinding {
    VkBuffer uniformBuffer = VK_NULL_HANDLE;
    VkDescriptorSet descriptorSet = VK_NULL_HANDLE;
};

struct SceneDrawables {
    GpuGeometry faceMaskMesh;
    GpuGeometry shortPlaneMesh;
    GpuGeometry longPlaneMesh;
    GpuGeometry tacklerMesh;
    GpuGeometry powerUpMesh;
    GpuGeometry treeMesh;
    DrawableBinding faceMask;
    DrawableBinding shortPlane;
    DrawableBinding longPlane;
    std::vector<VkBuffer> tacklerUniformBuffers;        // index = tackler index
    std::vector<VkDescriptorSet> tacklerDescriptorSets;
    std::vector<VkBuffer> powerUpUniformBuffers;        // index = power-up index
    std::vector<VkDescriptorSet> powerUpDescriptorSets;
    std::vector<glm::vec3> treePositions;
    std::vector<VkBuffer> treeUniformBuffers;
    std::vector<VkDescriptorSet> treeDescriptorSets;
};

// Written by the world creation, read by the frame rendering, emptied at shutdown.
extern SceneDrawables sceneDrawables;

// The face mask and the two field planes, with their buffers and sets.
void createFaceMaskAndFieldPlanes(const RenderResources& resources);
// The tacklers' and power-ups' meshes with one buffer and set per instance, and the twenty trees.
void createTacklerPowerUpAndTreeDrawables(const RenderResources& resources);
// Destroys every uniform buffer of the drawables (their sets go with the descriptor pool).
void destroySceneUniformBuffers();
// Releases every mesh's buffers.
void destroySceneMeshes();
