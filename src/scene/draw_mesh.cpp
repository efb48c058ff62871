#include "scene/draw_mesh.h"

#include <kestrel.h>

#include <array>

void drawMesh(VkPipeline pipeline, const GpuGeometry& geometry, VkDescriptorSet descriptorSet,
              uint32_t instanceCount) {
    kstBindDescriptorSetToPipeline(descriptorSet, pipeline);
    const VkCommandBuffer commandBuffer = kstGetCurrentCommandBuffer();
    kstCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    const VkBuffer thirdStream =
        geometry.colorsBuffer != VK_NULL_HANDLE ? geometry.colorsBuffer : geometry.textureCoordinatesBuffer;
    const std::array<VkBuffer, 3> buffers{geometry.positionsBuffer, geometry.normalsBuffer, thirdStream};
    const std::array<VkDeviceSize, 3> offsets{0, 0, 0};
    vkCmdBindVertexBuffers(commandBuffer, 0, static_cast<uint32_t>(buffers.size()), buffers.data(), offsets.data());
    vkCmdBindIndexBuffer(commandBuffer, geometry.indicesBuffer, 0, VK_INDEX_TYPE_UINT32);
    vkCmdDrawIndexed(commandBuffer, geometry.indicesCount, instanceCount, 0, 0, 0);
}
