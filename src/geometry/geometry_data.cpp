/*
 * Copies a mesh's arrays into Vulkan buffers and ties their lifetime to a GpuGeometry. Each stream
 * gets its own buffer, and the colours are the one stream that may be left out. The object is the
 * owner of its buffers: moving hands the handles over and leaves null ones behind, and destruction
 * and move assignment both release through destroy(), which skips null handles.
 */
#include "geometry/geometry_data.h"

#include "core/log.h"

#include <kestrel.h>

#include <utility>

// The GPU reads these arrays as tightly packed floats.
static_assert(sizeof(glm::vec3) == 12);
static_assert(sizeof(glm::vec2) == 8);

namespace {
constexpr VkBufferUsageFlags kVertexUsage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
constexpr VkBufferUsageFlags kIndexUsage = VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;

template <typename Element>
VkBuffer uploadArray(const std::vector<Element>& elements, VkBufferUsageFlags usage) {
    // The size is in bytes: 100 positions of 12 bytes make a buffer of 1200.
    return kstCreateHostCoherentBufferFromData(elements.data(), elements.size() * sizeof(Element), usage);
}
}  // namespace

GpuGeometry createAndUploadIntoGpuMemory(const GeometryData& data) {
    if (data.positions.empty()) {
        FATAL(kSourceGeometry,
              "An empty GeometryData::positions vector has been passed to createAndUploadIntoGpuMemory(...)");
    }
    if (data.indices.empty()) {
        FATAL(kSourceGeometry,
              "An empty GeometryData::indices vector has been passed to createAndUploadIntoGpuMemory(...)");
    }
    // Vulkan forbids buffers of size zero, and the draw binds both of these streams.
    if (data.normals.empty()) {
        FATAL(kSourceGeometry,
              "An empty GeometryData::normals vector has been passed to createAndUploadIntoGpuMemory(...)");
    }
    if (data.textureCoordinates.empty()) {
        FATAL(kSourceGeometry,
              "An empty GeometryData::textureCoordinates vector has been passed to "
              "createAndUploadIntoGpuMemory(...)");
    }

    GpuGeometry gpu;
    gpu.positionsBuffer = uploadArray(data.positions, kVertexUsage);
    // Colours are optional, and an empty array must not reach uploadArray, since it would ask for
    // a buffer of size zero.
    if (!data.colors.empty()) {
        gpu.colorsBuffer = uploadArray(data.colors, kVertexUsage);
    }
    gpu.normalsBuffer = uploadArray(data.normals, kVertexUsage);
    gpu.textureCoordinatesBuffer = uploadArray(data.textureCoordinates, kVertexUsage);
    gpu.indicesBuffer = uploadArray(data.indices, kIndexUsage);
    // This counts indices, not triangles: two triangles give 6.
    gpu.indicesCount = static_cast<uint32_t>(data.indices.size());
    return gpu;
}

// Each handle is swapped for null in the source, so the source's destructor finds nothing to free
// and no buffer is destroyed twice.
GpuGeometry::GpuGeometry(GpuGeometry&& other) noexcept
    : positionsBuffer(std::exchange(other.positionsBuffer, VK_NULL_HANDLE)),
      indicesBuffer(std::exchange(other.indicesBuffer, VK_NULL_HANDLE)),
      indicesCount(std::exchange(other.indicesCount, 0u)),
      colorsBuffer(std::exchange(other.colorsBuffer, VK_NULL_HANDLE)),
      normalsBuffer(std::exchange(other.normalsBuffer, VK_NULL_HANDLE)),
      textureCoordinatesBuffer(std::exchange(other.textureCoordinatesBuffer, VK_NULL_HANDLE)) {}

GpuGeometry& GpuGeometry::operator=(GpuGeometry&& other) noexcept {
    // Without this check, a self-assignment would destroy the very buffers it is about to keep.
    if (this != &other) {
        // The buffers held so far go first; once their handles are overwritten, nothing could free
        // them.
        destroy();
        positionsBuffer = std::exchange(other.positionsBuffer, VK_NULL_HANDLE);
        indicesBuffer = std::exchange(other.indicesBuffer, VK_NULL_HANDLE);
        indicesCount = std::exchange(other.indicesCount, 0u);
        colorsBuffer = std::exchange(other.colorsBuffer, VK_NULL_HANDLE);
        normalsBuffer = std::exchange(other.normalsBuffer, VK_NULL_HANDLE);
        textureCoordinatesBuffer = std::exchange(other.textureCoordinatesBuffer, VK_NULL_HANDLE);
    }
    return *this;
}

GpuGeometry::~GpuGeometry() { destroy(); }

void GpuGeometry::destroy() {
    // A mesh whose upload stopped part-way owns the streams made before the failure.
    for (VkBuffer* buffer : {&indicesBuffer, &textureCoordinatesBuffer, &normalsBuffer, &colorsBuffer, &positionsBuffer}) {
        if (*buffer != VK_NULL_HANDLE) {
            // The member is nulled as its handle is passed on, so calling destroy() again, as the
            // destructor does after a move assignment has emptied the object, frees nothing twice.
            kstDestroyHostCoherentBufferAndItsBackingMemory(std::exchange(*buffer, VK_NULL_HANDLE));
        }
    }
    indicesCount = 0;
}
