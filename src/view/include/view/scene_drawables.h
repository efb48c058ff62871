#pragma once
// The meshes drawn in world space, each instance with its own uniform buffer and descriptor set.
// Built once by the world creation, drawn every frame, released at shutdown.
#include "game/game_objects.h"
#include "geometry/geometry_data.h"
#include "scene/drawable_binding.h"
#include "scene/render_resources.h"

#include <glm/vec3.hpp>

#include <vector>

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
    std::vector<DrawableBinding> tacklers;  // index = tackler index
    std::vector<DrawableBinding> powerUps;  // index = power-up index
    std::vector<glm::vec3> treePositions;
    std::vector<DrawableBinding> trees;     // index = index into treePositions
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
