/*
 * Records indexed draws of a mesh or one of its detail levels into the current command buffer, and
 * can reproduce on the CPU what a textured pipeline reads from a coloured mesh. Both draw
 * functions differ only in the index range and instance count they pass to one shared helper.
 */
#include "scene/draw_mesh.h"

#include <kestrel.h>

#include <array>

namespace {
void drawIndexRange(VkPipeline pipeline, const GpuGeometry& geometry, VkDescriptorSet descriptorSet,
                    uint32_t firstIndex, uint32_t indexCount, uint32_t instanceCount) {
    kstBindDescriptorSetToPipeline(descriptorSet, pipeline);
    const VkCommandBuffer commandBuffer = kstGetCurrentCommandBuffer();
    kstCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    // Colours win when both exist. The pipeline sets the stride, so one expecting two-float
    // coordinates reads packed colours in pairs.
    const VkBuffer thirdStream =
        geometry.colorsBuffer != VK_NULL_HANDLE ? geometry.colorsBuffer : geometry.textureCoordinatesBuffer;
    const std::array<VkBuffer, 3> buffers{geometry.positionsBuffer, geometry.normalsBuffer, thirdStream};
    const std::array<VkDeviceSize, 3> offsets{0, 0, 0};
    vkCmdBindVertexBuffers(commandBuffer, 0, static_cast<uint32_t>(buffers.size()), buffers.data(), offsets.data());
    vkCmdBindIndexBuffer(commandBuffer, geometry.indicesBuffer, 0, VK_INDEX_TYPE_UINT32);
    // firstIndex counts indices, not bytes. The vertex offset is 0, so every level indexes the
    // same vertex buffers from their start.
    vkCmdDrawIndexed(commandBuffer, indexCount, instanceCount, firstIndex, 0, 0);
}
}  // namespace

void drawMesh(VkPipeline pipeline, const GpuGeometry& geometry, VkDescriptorSet descriptorSet,
              uint32_t instanceCount) {
    drawIndexRange(pipeline, geometry, descriptorSet, 0, geometry.indicesCount, instanceCount);
}

void drawMeshLevel(VkPipeline pipeline, const GpuGeometry& geometry, const DetailLevel& level,
                   VkDescriptorSet descriptorSet) {
    drawIndexRange(pipeline, geometry, descriptorSet, level.firstIndex, level.indexCount, 1);
}

GeometryData withStreamTwoAsTextureCoordinates(const GeometryData& mesh) {
    if (mesh.colors.empty()) {
        return mesh;
    }
    // Float k of the colour buffer, as the GPU sees the array of three-float colours.
    const auto colourFloat = [&mesh](std::size_t k) { return mesh.colors[k / 3][static_cast<int>(k % 3)]; };
    GeometryData resolved = mesh;
    resolved.textureCoordinates.resize(mesh.colors.size());
    // Vertex 1 takes floats 2 and 3, the first colour's blue and the second's red. For n vertices
    // the last float read is 2n - 1, within the 3n present.
    for (std::size_t vertex = 0; vertex < mesh.colors.size(); ++vertex) {
        resolved.textureCoordinates[vertex] = {colourFloat(2 * vertex), colourFloat(2 * vertex + 1)};
    }
    resolved.colors.clear();
    return resolved;
}
