/*
 * Uploads meshes into GPU buffers and checks the result through the framework's own buffer
 * registry: how many buffers appear, how large they are, which bytes they hold and that destroy()
 * removes them again. The tests take the registry's size before an upload and compare against it,
 * so buffers the framework created earlier do not matter. Reading back goes from the buffer handle
 * to its registry entry and from there to the mapped memory. Meshes that lack a required stream
 * must fail without leaving a buffer behind.
 */
#include "geometry/geometry_data.h"
#include "geometry/primitives.h"
#include "geometry/tree.h"

#include "support/log_lines.h"
#include "support/output_capture.h"
#include "vulkan_test_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using testing::MatchesRegex;

// The framework up on offscreen targets, so that a fatal error's glfwTerminate breaks no swapchain.
class GeometryUpload : public VulkanTest {
protected:
    // The order matters: the base fixture comes first, then the render targets, then the
    // framework. A failed ASSERT_TRUE here makes GoogleTest skip the test body, so no test runs on
    // a framework that did not come up.
    void SetUp() override {
        VulkanTest::SetUp();
        createRenderTargets({.kind = TargetKind::Offscreen});
        ASSERT_TRUE(initFramework());
    }

    static std::size_t bufferCount() { return kstState.bufferRegistry.size(); }

    // The bytes the buffer holds, read back through its own memory.
    template <typename Element>
    std::vector<Element> contents(VkBuffer buffer) const {
        // at() throws for a handle that is not registered, so a destroyed or null buffer ends the
        // test here instead of reaching the mapping.
        const KstBackingMemory& backing = kstState.bufferRegistry.at(buffer);
        // The element count comes from the registered size, not from the mesh: 36 bytes of
        // glm::vec3 give 3 elements. A buffer larger or smaller than its stream therefore fails
        // the comparison with the source vector.
        std::vector<Element> elements(backing.resourceSize / sizeof(Element));
        const void* mapped = device.mapMemory(*backing.memory, 0, backing.resourceSize);
        std::memcpy(elements.data(), mapped, elements.size() * sizeof(Element));
        // Vulkan does not allow memory to be mapped twice at once, so it has to be unmapped before
        // the same buffer is read again.
        device.unmapMemory(*backing.memory);
        return elements;
    }
};

// Positions, colours and normals take 36 bytes each, so sizes alone could not reveal swapped
// streams; their different values do.
GeometryData colouredTriangle() {
    GeometryData triangle;
    triangle.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    triangle.indices = {0, 1, 2};
    triangle.colors = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    triangle.normals = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    triangle.textureCoordinates = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    return triangle;
}

TEST_F(GeometryUpload, EveryStreamGetsItsOwnBufferWithTheMeshsBytes) {
    const GeometryData triangle = colouredTriangle();
    const std::size_t before = bufferCount();
    GpuGeometry gpu = createAndUploadIntoGpuMemory(triangle);
    // One buffer each for positions, indices, colours, normals and texture coordinates.
    EXPECT_EQ(bufferCount(), before + 5);
    EXPECT_EQ(gpu.indicesCount, 3u);

    EXPECT_EQ(contents<glm::vec3>(gpu.positionsBuffer), triangle.positions);
    EXPECT_EQ(contents<uint32_t>(gpu.indicesBuffer), triangle.indices);
    // Colours are the optional stream, whose handle may be null; the assertion stops the test
    // before a null handle is looked up in the registry.
    ASSERT_NE(gpu.colorsBuffer, VK_NULL_HANDLE);
    EXPECT_EQ(contents<glm::vec3>(gpu.colorsBuffer), triangle.colors);
    EXPECT_EQ(contents<glm::vec3>(gpu.normalsBuffer), triangle.normals);
    EXPECT_EQ(contents<glm::vec2>(gpu.textureCoordinatesBuffer), triangle.textureCoordinates);

    gpu.destroy();
    EXPECT_EQ(bufferCount(), before);
}

TEST_F(GeometryUpload, MeshWithoutColoursHasNoColourBuffer) {
    const std::size_t before = bufferCount();
    GpuGeometry gpu = createAndUploadIntoGpuMemory(createPlaneGeometry(100.0f, 53.0f));
    EXPECT_EQ(gpu.colorsBuffer, VK_NULL_HANDLE);
    // Without colours four streams remain, and the null handle above must not be matched by a
    // registered placeholder buffer.
    EXPECT_EQ(bufferCount(), before + 4);
    // The count of the indexed draw, not of the triangles.
    EXPECT_EQ(gpu.indicesCount, 6u);

    gpu.destroy();
    EXPECT_EQ(bufferCount(), before);
}

TEST_F(GeometryUpload, EachUploadOwnsDistinctBuffers) {
    const GeometryData triangle = colouredTriangle();
    GpuGeometry first = createAndUploadIntoGpuMemory(triangle);
    GpuGeometry second = createAndUploadIntoGpuMemory(triangle);
    const std::vector<VkBuffer> firstBuffers = {first.positionsBuffer, first.indicesBuffer, first.colorsBuffer,
                                                first.normalsBuffer, first.textureCoordinatesBuffer};
    const std::vector<VkBuffer> secondBuffers = {second.positionsBuffer, second.indicesBuffer, second.colorsBuffer,
                                                 second.normalsBuffer, second.textureCoordinatesBuffer};
    for (const VkBuffer buffer : firstBuffers) {
        EXPECT_THAT(secondBuffers, testing::Not(testing::Contains(buffer)));
    }

    // Destroying the first upload must leave the second one registered and its memory readable,
    // which would fail if the two shared anything that destroy() releases.
    first.destroy();
    for (const VkBuffer buffer : secondBuffers) {
        EXPECT_TRUE(kstState.bufferRegistry.contains(buffer));
    }
    EXPECT_EQ(contents<glm::vec3>(second.positionsBuffer), triangle.positions);
    second.destroy();
}

TEST_F(GeometryUpload, EmptyStreamIsFatalBeforeAnyBufferExists) {
    GeometryData positionsOnly;
    // Indices, normals and texture coordinates are all missing here, yet the expected message
    // names the indices, so their check has to come before the other two.
    positionsOnly.positions = {{0.0f, 0.0f, 0.0f}};
    GeometryData withoutNormals = colouredTriangle();
    withoutNormals.normals.clear();
    GeometryData withoutTextureCoordinates = colouredTriangle();
    withoutTextureCoordinates.textureCoordinates.clear();
    const struct {
        const char* name;
        GeometryData data;
        std::string message;
    } cases[] = {
        {"nothing at all", GeometryData{},
         "An empty GeometryData::positions vector has been passed to createAndUploadIntoGpuMemory(...)"},
        {"positions only", positionsOnly,
         "An empty GeometryData::indices vector has been passed to createAndUploadIntoGpuMemory(...)"},
        {"no normals", withoutNormals,
         "An empty GeometryData::normals vector has been passed to createAndUploadIntoGpuMemory(...)"},
        {"no texture coordinates", withoutTextureCoordinates,
         "An empty GeometryData::textureCoordinates vector has been passed to createAndUploadIntoGpuMemory(...)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = bufferCount();
        // The call has to report the same text twice, as the captured error and as the log line.
        // MatchesRegex must match the whole output, so a second log line would fail the test.
        const CapturedCall call = captureCall([&] { createAndUploadIntoGpuMemory(c.data); });
        EXPECT_EQ(call.error, c.message);
        EXPECT_THAT(call.output, MatchesRegex(literalLogLine("ERROR", c.message, "Geometry") + "\n"));
        // An unchanged count shows that the streams are checked before the first buffer is
        // created; a late check would leave the earlier buffers registered.
        EXPECT_EQ(bufferCount(), before);
    }
}

TEST_F(GeometryUpload, GameTreeUploadsAsOneColouredMesh) {
    const GeometryData tree = createLSystemTreeGeometry("B[+B]B[-B]B");
    GpuGeometry gpu = createAndUploadIntoGpuMemory(tree);
    // 1294020 indices make 431340 triangles. With 300046 vertices the indices do not fit into 16
    // bits, hence the 4 bytes per index below.
    EXPECT_EQ(gpu.indicesCount, 1294020u);
    // A glm::vec3 takes 12 bytes and a glm::vec2 takes 8, so positions and colours need 3600552
    // bytes each and texture coordinates 2400368.
    EXPECT_EQ(kstState.bufferRegistry.at(gpu.positionsBuffer).resourceSize, 300046u * 12);
    EXPECT_EQ(kstState.bufferRegistry.at(gpu.colorsBuffer).resourceSize, 300046u * 12);
    EXPECT_EQ(kstState.bufferRegistry.at(gpu.textureCoordinatesBuffer).resourceSize, 300046u * 8);
    EXPECT_EQ(kstState.bufferRegistry.at(gpu.indicesBuffer).resourceSize, 1294020u * 4);
    gpu.destroy();
}
}  // namespace
