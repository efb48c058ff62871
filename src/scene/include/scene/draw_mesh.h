#pragma once
// The one draw recipe: set, pipeline, three vertex streams, index buffer, indexed draw.
#include "geometry/detail_levels.h"
#include "geometry/geometry_data.h"

#include <vulkan/vulkan.h>

#include <cstdint>

// Records the draw into the current frame's command buffer; stream 2 is the colours when the mesh has them.
// The shaders read stream 2 two floats per vertex, so with colours vertex i sees floats 2i and 2i + 1 of the
// colour array, not its own colour.
void drawMesh(VkPipeline pipeline, const GpuGeometry& geometry, VkDescriptorSet descriptorSet,
              uint32_t instanceCount);
// The same recipe drawing only one level's range of the mesh's indices, one instance.
void drawMeshLevel(VkPipeline pipeline, const GpuGeometry& geometry, const DetailLevel& level,
                   VkDescriptorSet descriptorSet);

// The same mesh without colours, whose texture coordinates are the two floats each vertex reads from stream 2
// when drawn with its colours: it draws the same picture, and its vertices can then be merged or reordered
// without changing what any of them reads.
GeometryData withStreamTwoAsTextureCoordinates(const GeometryData& mesh);
