#pragma once
// Meshes on the CPU and on the GPU. Every vertex attribute is its own array (structure of arrays):
// element i of positions, normals, textureCoordinates and (when present) colors belongs to vertex i.
#include <vulkan/vulkan.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// A mesh on the CPU; indices form a triangle list. colors is either empty or as long as positions.
struct GeometryData {
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> indices;
    std::vector<glm::vec3> colors;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> textureCoordinates;
};

// The uploaded mesh: one host-coherent buffer per stream, owned. Moving hands the buffers over; the buffers
// are released through the framework by destroy() or the destructor, whichever comes first, so the framework
// must still be initialised then.
struct GpuGeometry {
    VkBuffer positionsBuffer = VK_NULL_HANDLE;
    VkBuffer indicesBuffer = VK_NULL_HANDLE;
    uint32_t indicesCount = 0;
    VkBuffer colorsBuffer = VK_NULL_HANDLE;  // null when the mesh had no colours
    VkBuffer normalsBuffer = VK_NULL_HANDLE;
    VkBuffer textureCoordinatesBuffer = VK_NULL_HANDLE;

    GpuGeometry() = default;
    GpuGeometry(GpuGeometry&& other) noexcept;
    GpuGeometry& operator=(GpuGeometry&& other) noexcept;
    GpuGeometry(const GpuGeometry&) = delete;
    GpuGeometry& operator=(const GpuGeometry&) = delete;
    ~GpuGeometry();

    // Releases every buffer now and leaves the mesh empty; an empty mesh releases nothing.
    void destroy();
};

// Uploads every stream into a new host-coherent buffer; the caller releases them with destroy().
// An empty positions, indices, normals or textureCoordinates array is a fatal error (ERROR line,
// glfwTerminate, std::runtime_error) raised before any buffer exists.
GpuGeometry createAndUploadIntoGpuMemory(const GeometryData& data);
