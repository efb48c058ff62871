#pragma once
// The one draw recipe: set, pipeline, three vertex streams, index buffer, indexed draw.
#include "geometry/geometry_data.h"

#include <vulkan/vulkan.h>

#include <cstdint>

// Records the draw into the current frame's command buffer; stream 2 is the colours when the mesh has them.
void drawMesh(VkPipeline pipeline, const GpuGeometry& geometry, VkDescriptorSet descriptorSet,
              uint32_t instanceCount);
