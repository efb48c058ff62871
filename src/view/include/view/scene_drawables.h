#pragma once
// The meshes drawn in world space, each instance with its own uniform buffer and descriptor set.
// Built once by the world creation, drawn every frame, released at shutdown.
#include "game/game_objects.h"
#include "geometry/bounding_sphere.h"
#include "geometry/detail_levels.h"
#include "geometry/geometry_data.h"
#include "scene/drawable_binding.h"
#include "scene/render_resources.h"

#include <glm/vec3.hpp>

#include <vector>

// The shortcuts that let the scene draw less for the same picture. The game always takes both; tests and
// benchmarks turn them off to compare against drawing everything.
struct SceneOptimisations {
    bool compactMeshes = true;  // upload the tree without its sub-pixel triangles, the face mask without duplicate vertices
    bool cullToView = true;     // skip tacklers, power-ups and trees wholly outside the view
    bool chooseDetailLevels = true;  // draw tacklers, power-ups and trees coarser where a pixel cannot show the difference
};

// Owns every mesh and binding; destroyed, it releases the uniform buffers first, then the meshes (the sets go
// with the descriptor pool).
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
    // Model-space bounds of the meshes that may be skipped, taken once from the uploaded geometry.
    BoundingSphere tacklerBounds;
    BoundingSphere powerUpBounds;
    BoundingSphere treeBounds;
    // The ranges of those meshes' indices that can be drawn, finest first; only the full mesh when the
    // optimisations choose no detail levels.
    std::vector<DetailLevel> tacklerLevels;
    std::vector<DetailLevel> powerUpLevels;
    std::vector<DetailLevel> treeLevels;
};

// The face mask and the two field planes, with their buffers and sets; the mask's duplicate vertices are
// merged first when the optimisations say so.
void createFaceMaskAndFieldPlanes(SceneDrawables& scene, const RenderResources& resources,
                                  const SceneOptimisations& optimisations);
// The tacklers' and power-ups' meshes with one buffer and set per instance, and the twenty trees; the
// tree mesh is compacted first, and the three meshes get their coarser levels, when the optimisations say so.
void createTacklerPowerUpAndTreeDrawables(SceneDrawables& scene, const RenderResources& resources,
                                          const SceneOptimisations& optimisations);
