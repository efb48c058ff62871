// The shaders on lavapipe: small scenes drawn through the framework with the game's pipeline
// interface, read back from the swapchain image.
#include "vulkan_test_fixture.h"

#include "models.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte image of the uniform block at binding 0. Each member before the last is a multiple of 16
// bytes long, so the vec4 and mat4 alignment of a uniform block needs no padding: the matrices
// start at 16, 80 and 144, the camera at 208, the material at 224, the switches at 240 and the
// time at 256.
struct ObjectUniforms {
    float color[4];
    float modelMatrix[16];
    float normalMatrix[16];
    float viewProjectionMatrix[16];
    float cameraPosition[4];
    float materialCoefficients[4];
    int32_t switches[4];
    float elapsedMilliseconds;
};
// A member added or reordered here would shift what the shaders read without any error at run
// time, so the size and a late offset are pinned at compile time.
static_assert(sizeof(ObjectUniforms) == 260);
static_assert(offsetof(ObjectUniforms, switches) == 240);

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Identity matrices let a test give its positions directly in normalised device coordinates. The
// camera position and elapsed time stay zero from the value initialisation; tests that need a
// shift, a scale or a time change the returned struct.
ObjectUniforms screenSpaceUniforms(std::array<float, 4> color, std::array<float, 4> material, std::array<int32_t, 4> switches) {
    ObjectUniforms u{};
    std::memcpy(u.color, color.data(), sizeof(u.color));
    std::memcpy(u.modelMatrix, kIdentity, sizeof(kIdentity));
    std::memcpy(u.normalMatrix, kIdentity, sizeof(kIdentity));
    std::memcpy(u.viewProjectionMatrix, kIdentity, sizeof(kIdentity));
    std::memcpy(u.materialCoefficients, material.data(), sizeof(u.materialCoefficients));
    std::memcpy(u.switches, switches.data(), sizeof(u.switches));
    return u;
}

// CPU-side vertex streams, uploaded separately as bindings 0, 1 and 2. Positions and normals hold
// three floats per vertex, while the pipeline steps through streamTwo two floats at a time
// whatever it contains. Indices are 32 bits wide to match the index type used when drawing.
struct Mesh {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> streamTwo;  // texture coordinates, or a colour buffer of three floats per vertex
    std::vector<uint32_t> indices;
};

// A screen-space quad from (left, top) to (right, bottom) at the given depth, texture v = 0 at the top.
Mesh quad(float left, float top, float right, float bottom, float depth, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // Corners run top left, top right, bottom right, bottom left, and the two triangles share the
    // diagonal from corner 0 to corner 2. All four normals point along +z.
    return {{left, top, depth, right, top, depth, right, bottom, depth, left, bottom, depth},
            {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
            {u0, v0, u1, v0, u1, v1, u0, v1},
            {0, 1, 2, 2, 3, 0}};
}

// Draws small scenes and hands back their pixels. A test loads its textures, passes Draw records
// to renderAndRead, which ends in presentAndRead, and then probes the result with pixelAt.
// Buffers, images and views pile up in the member lists until TearDown, so handles given out stay
// valid for the whole test.
class ShaderRendering : public VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        createRenderTargets();
        // The pipelines below come from the framework, so it must be running first. A failed
        // assertion leaves SetUp here with both pipeline handles still null.
        ASSERT_TRUE(initFramework());
        texturePipeline = createPipeline("texture");
        powerupPipeline = createPipeline("powerup");

        // These bindings must agree in number, type, count and stages with descriptorLayout in
        // createPipeline, because sets allocated from this layout are bound to those pipelines and
        // Vulkan demands compatible layouts.
        const std::array<vk::DescriptorSetLayoutBinding, 4> bindings = {
            vk::DescriptorSetLayoutBinding(0, vk::DescriptorType::eUniformBuffer, 1, kBothStages),
            vk::DescriptorSetLayoutBinding(1, vk::DescriptorType::eUniformBuffer, 1, kBothStages),
            vk::DescriptorSetLayoutBinding(2, vk::DescriptorType::eUniformBuffer, 1, kBothStages),
            vk::DescriptorSetLayoutBinding(3, vk::DescriptorType::eCombinedImageSampler, 1, vk::ShaderStageFlagBits::eFragment)};
        setLayout = device.createDescriptorSetLayoutUnique(vk::DescriptorSetLayoutCreateInfo({}, bindings));
        // Room for 20 sets of three uniform buffers and one sampler each, hence 60 and 20. Each
        // draw takes one set and none is returned before TearDown, so a single test can make at
        // most 20 draws.
        const std::array<vk::DescriptorPoolSize, 2> sizes = {vk::DescriptorPoolSize(vk::DescriptorType::eUniformBuffer, 60),
                                                             vk::DescriptorPoolSize(vk::DescriptorType::eCombinedImageSampler, 20)};
        pool = device.createDescriptorPoolUnique(vk::DescriptorPoolCreateInfo({}, 20, sizes));
        // The zero minimum and maximum LOD hold sampling to level 0, the only level loadTexture
        // uploads and puts in its view.
        sampler = device.createSamplerUnique(vk::SamplerCreateInfo({}, vk::Filter::eLinear, vk::Filter::eLinear,
                                                                   vk::SamplerMipmapMode::eLinear, vk::SamplerAddressMode::eRepeat,
                                                                   vk::SamplerAddressMode::eRepeat, vk::SamplerAddressMode::eRepeat,
                                                                   0.0f, VK_FALSE, 0.0f, VK_FALSE, {}, 0.0f, 0.0f));
        const float directional[8] = {1, 1, 1, 0, -0.4319f, -0.8639f, -0.2592f, 0};
        const float point[12] = {0, 0, 0, 0, 0, 0, 0, 1, 1.0f, 0.4f, 0.1f, 0};
        // Both light buffers are written once and every descriptor set points to them, so the
        // lighting is the same for all draws in a test.
        directionalLight = keep(kstCreateHostCoherentBufferFromData(directional, sizeof(directional), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT));
        pointLight = keep(kstCreateHostCoherentBufferFromData(point, sizeof(point), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT));
    }

    void TearDown() override {
        // The GPU may still be using the last frame's resources, and destroying them while in use
        // is invalid.
        device.waitIdle();
        // The views refer to the images destroyed next, so they go first.
        views.clear();
        for (VkImage image : images) {
            kstDestroyImageAndItsBackingMemory(image);
        }
        for (VkBuffer buffer : buffers) {
            kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
        }
        // Left to their destructors, these handles would outlive the base class TearDown, which
        // runs at the end of this method; they are released here while the device is still in use.
        sampler.reset();
        pool.reset();
        setLayout.reset();
        for (VkPipeline pipeline : {texturePipeline, powerupPipeline}) {
            // A handle is null when SetUp stopped before creating it, since GoogleTest runs
            // TearDown even after a fatal failure in SetUp.
            if (pipeline != VK_NULL_HANDLE) {
                kstDestroyGraphicsPipeline(pipeline);
            }
        }
        kstDestroyFramework();
        VulkanTest::TearDown();
    }

    // Registers a buffer for destruction in TearDown and returns the same handle, so a creation
    // call can be wrapped in place. Buffers read by a recorded frame must outlive its execution,
    // which this guarantees for the test.
    VkBuffer keep(VkBuffer buffer) {
        buffers.push_back(buffer);
        return buffer;
    }

    VkPipeline createPipeline(const std::string& stem) {
        // Both paths need named strings: the config stores only their c_str pointers, which must
        // stay valid until the pipeline has been created.
        const std::string vertex = std::string(FENNICK_SOURCE_DIR) + "/assets/shaders/" + stem + ".vert";
        const std::string fragment = std::string(FENNICK_SOURCE_DIR) + "/assets/shaders/" + stem + ".frag";
        KstGraphicsPipelineConfig pipelineConfig;
        pipelineConfig.vertexShaderPath = vertex.c_str();
        pipelineConfig.fragmentShaderPath = fragment.c_str();
        // Strides are in bytes: 12 for three floats, 8 for two. For a colour buffer of three
        // floats per vertex the third stream still advances by two, so vertex 1 reads floats 2 and
        // 3, not 3 and 4.
        pipelineConfig.vertexInputBuffers = {{0, 12, VK_VERTEX_INPUT_RATE_VERTEX}, {1, 12, VK_VERTEX_INPUT_RATE_VERTEX}, {2, 8, VK_VERTEX_INPUT_RATE_VERTEX}};
        pipelineConfig.inputAttributeDescriptions = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0}, {1, 1, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                     {2, 2, VK_FORMAT_R32G32_SFLOAT, 0}};
        pipelineConfig.polygonDrawMode = VK_POLYGON_MODE_FILL;
        // With culling off, the winding of a test mesh cannot make it vanish.
        pipelineConfig.triangleCullingMode = VK_CULL_MODE_NONE;
        const VkShaderStageFlags both = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
        pipelineConfig.descriptorLayout = {{0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
                                           {1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
                                           {2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
                                           {3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr}};
        // Without blending a transparent texel is not mixed with what lies beneath, so a picture
        // shows through beside a letter only where the fragment shader writes nothing.
        pipelineConfig.enableAlphaBlending = false;
        return kstCreateGraphicsPipeline(pipelineConfig);
    }

    // Level 0 of a committed DDS file in a sampled image; only that level is viewed, as only it is sampled.
    vk::ImageView loadTexture(const std::string& relativePath) {
        const std::string path = std::string(FENNICK_SOURCE_DIR) + "/" + relativePath;
        const KstDdsImageInfo info = kstGetDdsImageInfo(path.c_str());
        const VkImage image = kstCreateDeviceLocalImageWithBackingMemory(
            info.extent.width, info.extent.height, info.format, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, 1, 0);
        images.push_back(image);
        // The staging buffer holds level 0 only and can be destroyed right after runOnce, because
        // that call waits for the copy to finish.
        const VkBuffer staging = kstLoadDdsImageIntoHostCoherentBuffer(path.c_str(), 0);
        runOnce([&](vk::CommandBuffer commands) {
            const vk::ImageSubresourceRange level(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
            // The new image has no contents worth keeping, so its old layout is given as
            // undefined. The transition must come before the copy, which needs the transfer
            // destination layout.
            commands.pipelineBarrier(vk::PipelineStageFlagBits::eTopOfPipe, vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
                                     vk::ImageMemoryBarrier({}, vk::AccessFlagBits::eTransferWrite, vk::ImageLayout::eUndefined,
                                                            vk::ImageLayout::eTransferDstOptimal, VK_QUEUE_FAMILY_IGNORED,
                                                            VK_QUEUE_FAMILY_IGNORED, image, level));
            commands.copyBufferToImage(staging, image, vk::ImageLayout::eTransferDstOptimal,
                                       vk::BufferImageCopy(0, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1),
                                                           {0, 0, 0}, {info.extent.width, info.extent.height, 1}));
            // Makes the copied texels visible to fragment shaders and moves the image to the
            // layout that renderAndRead names in its descriptor.
            commands.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eFragmentShader, {}, {}, {},
                                     vk::ImageMemoryBarrier(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eShaderRead,
                                                            vk::ImageLayout::eTransferDstOptimal, vk::ImageLayout::eShaderReadOnlyOptimal,
                                                            VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, image, level));
        });
        kstDestroyHostCoherentBufferAndItsBackingMemory(staging);
        views.push_back(device.createImageViewUnique(vk::ImageViewCreateInfo(
            {}, image, vk::ImageViewType::e2D, static_cast<vk::Format>(info.format), {},
            vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1))));
        // The caller gets a plain handle while the list keeps ownership. It survives later growth
        // of the list, as moving a unique handle does not change the view it holds.
        return *views.back();
    }

    // Records commands through the callable, submits them and blocks until the GPU is done, so
    // callers may free or read the resources as soon as it returns. It returns void because
    // ASSERT_EQ can only be used in such functions.
    template <typename Record>
    void runOnce(Record record) {
        // Declared before the command buffer so that it is destroyed after it: the buffer is freed
        // back into this pool. The fence wait below ensures that neither is still in use by then.
        const vk::UniqueCommandPool commandPool = device.createCommandPoolUnique(vk::CommandPoolCreateInfo({}, 0));
        const vk::UniqueCommandBuffer commands = std::move(
            device.allocateCommandBuffersUnique(vk::CommandBufferAllocateInfo(*commandPool, vk::CommandBufferLevel::ePrimary, 1)).at(0));
        commands->begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
        record(*commands);
        commands->end();
        const vk::UniqueFence done = device.createFenceUnique({});
        queue.submit(vk::SubmitInfo({}, {}, *commands), *done);
        ASSERT_EQ(device.waitForFences(*done, VK_TRUE, UINT64_MAX), vk::Result::eSuccess);
    }

    // One object of a scene. The mesh and uniforms are copies, while the texture view and pipeline
    // are borrowed from the fixture.
    struct Draw {
        Mesh mesh;
        ObjectUniforms uniforms;
        vk::ImageView texture;
        VkPipeline pipeline;
    };

    // Records the draws into one frame, the way the game's draw recipe does, and returns the frame's pixels (B, G, R, A).
    std::vector<uint8_t> renderAndRead(const std::vector<Draw>& draws) {
        // Sets and buffers for all draws are prepared before recording starts. Both lists are
        // filled in the order of the draws, so index i means the same object in each.
        std::vector<vk::DescriptorSet> sets;
        struct Buffers {
            VkBuffer positions, normals, streamTwo, indices;
        };
        std::vector<Buffers> meshBuffers;
        for (const Draw& draw : draws) {
            // Every draw needs its own uniform buffer. The GPU reads the contents when the frame
            // executes, not when it is recorded, so a shared buffer would give all objects the
            // last values written.
            const VkBuffer uniforms = keep(kstCreateHostCoherentBufferFromData(&draw.uniforms, sizeof(ObjectUniforms), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT));
            const vk::DescriptorSet set = device.allocateDescriptorSets(vk::DescriptorSetAllocateInfo(*pool, *setLayout)).at(0);
            const vk::DescriptorBufferInfo object(uniforms, 0, VK_WHOLE_SIZE), light(directionalLight, 0, VK_WHOLE_SIZE), lamp(pointLight, 0, VK_WHOLE_SIZE);
            const vk::DescriptorImageInfo image(*sampler, draw.texture, vk::ImageLayout::eShaderReadOnlyOptimal);
            // The set is written before it is bound, since updating a set already bound in a
            // recorded command buffer would invalidate those commands.
            device.updateDescriptorSets({vk::WriteDescriptorSet(set, 0, 0, vk::DescriptorType::eUniformBuffer, {}, object),
                                         vk::WriteDescriptorSet(set, 1, 0, vk::DescriptorType::eUniformBuffer, {}, light),
                                         vk::WriteDescriptorSet(set, 2, 0, vk::DescriptorType::eUniformBuffer, {}, lamp),
                                         vk::WriteDescriptorSet(set, 3, 0, vk::DescriptorType::eCombinedImageSampler, image)},
                                        {});
            sets.push_back(set);
            const Mesh& m = draw.mesh;
            // Sizes are in bytes, and both float and uint32_t take four, hence the factor 4 for
            // all streams.
            meshBuffers.push_back({keep(kstCreateHostCoherentBufferFromData(m.positions.data(), m.positions.size() * 4, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT)),
                                   keep(kstCreateHostCoherentBufferFromData(m.normals.data(), m.normals.size() * 4, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT)),
                                   keep(kstCreateHostCoherentBufferFromData(m.streamTwo.data(), m.streamTwo.size() * 4, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT)),
                                   keep(kstCreateHostCoherentBufferFromData(m.indices.data(), m.indices.size() * 4, VK_BUFFER_USAGE_INDEX_BUFFER_BIT))});
        }
        kstWaitForNextSwapchainImage();
        kstStartRecordingCommands();
        const VkCommandBuffer commands = kstGetCurrentCommandBuffer();
        for (size_t i = 0; i < draws.size(); ++i) {
            kstBindDescriptorSetToPipeline(sets[i], draws[i].pipeline);
            kstCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, draws[i].pipeline);
            const VkBuffer streams[3] = {meshBuffers[i].positions, meshBuffers[i].normals, meshBuffers[i].streamTwo};
            const VkDeviceSize offsets[3] = {0, 0, 0};
            // Slots 0 to 2 match the binding numbers declared in createPipeline.
            vkCmdBindVertexBuffers(commands, 0, 3, streams, offsets);
            vkCmdBindIndexBuffer(commands, meshBuffers[i].indices, 0, VK_INDEX_TYPE_UINT32);
            // Objects are recorded in list order, so a later one is drawn over an earlier one when
            // their depths tie and the depth test accepts equal values.
            vkCmdDrawIndexed(commands, static_cast<uint32_t>(draws[i].mesh.indices.size()), 1, 0, 0, 0);
        }
        kstEndRecordingCommands();
        return presentAndRead();
    }

    // Copies the current swapchain image into host memory and then presents it. The copy has to
    // come first, because a presented image belongs to the presentation engine until it is
    // acquired again.
    std::vector<uint8_t> presentAndRead() {
        const vk::Image image = device.getSwapchainImagesKHR(swapchain).at(kstGetCurrentSwapchainImageIndex());
        const vk::Extent2D extent = kstState.imageExtent;
        // Remembered for pixelAt, which gets only the flat pixel array.
        width = extent.width;
        const VkDeviceSize size = static_cast<VkDeviceSize>(extent.width) * extent.height * 4;
        const VkBuffer buffer = kstCreateHostCoherentBufferWithBackingMemory(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
        runOnce([&](vk::CommandBuffer commands) {
            const vk::ImageSubresourceRange colour(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
            // Waits for earlier work on this queue, including the colour writes, and takes the
            // image from the present layout to one that can be copied from.
            commands.pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
                                     vk::ImageMemoryBarrier(vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eMemoryWrite,
                                                            vk::AccessFlagBits::eTransferRead, vk::ImageLayout::ePresentSrcKHR,
                                                            vk::ImageLayout::eTransferSrcOptimal, VK_QUEUE_FAMILY_IGNORED,
                                                            VK_QUEUE_FAMILY_IGNORED, image, colour));
            commands.copyImageToBuffer(image, vk::ImageLayout::eTransferSrcOptimal, buffer,
                                       vk::BufferImageCopy(0, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1),
                                                           {0, 0, 0}, {extent.width, extent.height, 1}));
            // Two hand-overs: the buffer's bytes become visible to host reads, and the image
            // returns to the layout that presenting requires.
            commands.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eBottomOfPipe | vk::PipelineStageFlagBits::eHost,
                                     {}, {}, vk::BufferMemoryBarrier(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead,
                                                                     VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, buffer, 0, size),
                                     vk::ImageMemoryBarrier(vk::AccessFlagBits::eTransferRead, {}, vk::ImageLayout::eTransferSrcOptimal,
                                                            vk::ImageLayout::ePresentSrcKHR, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                                                            image, colour));
        });
        // The pixels move into a vector because the mapped memory goes away with the buffer. The
        // memory is host coherent, so no explicit invalidation is needed before reading.
        std::vector<uint8_t> pixels(size);
        const vk::DeviceMemory memory = kstState.bufferRegistry.at(buffer).memory.get();
        std::memcpy(pixels.data(), device.mapMemory(memory, 0, size), size);
        device.unmapMemory(memory);
        kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
        kstPresentCurrentSwapchainImage();
        return pixels;
    }

    // The pixel (R, G, B) under a point given in normalised device coordinates.
    std::array<int, 3> pixelAt(const std::vector<uint8_t>& pixels, float x, float y) const {
        // The height follows from the array size: four bytes per pixel, divided by the width that
        // presentAndRead stored, so a frame must have been read first.
        const uint32_t height = static_cast<uint32_t>(pixels.size() / 4 / width);
        // Maps -1 to 1 onto 0 to the width: in an image 200 wide, x = -0.5 gives column 50.
        // Coordinates must stay below 1, as exactly 1 gives column 200, one past the row. A y of
        // -1 is the top row.
        const auto px = static_cast<uint32_t>((x + 1.0f) * 0.5f * static_cast<float>(width));
        const auto py = static_cast<uint32_t>((y + 1.0f) * 0.5f * static_cast<float>(height));
        const uint8_t* p = pixels.data() + (static_cast<size_t>(py) * width + px) * 4;
        // Reverses the stored B, G, R order.
        return {p[2], p[1], p[0]};
    }

    static constexpr vk::ShaderStageFlags kBothStages = vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment;
    VkPipeline texturePipeline = VK_NULL_HANDLE;
    VkPipeline powerupPipeline = VK_NULL_HANDLE;
    vk::UniqueDescriptorSetLayout setLayout;
    vk::UniqueDescriptorPool pool;
    vk::UniqueSampler sampler;
    // Both light handles are also in the buffers list, which is what destroys them.
    VkBuffer directionalLight = VK_NULL_HANDLE;
    VkBuffer pointLight = VK_NULL_HANDLE;
    std::vector<VkBuffer> buffers;
    std::vector<VkImage> images;
    std::vector<vk::UniqueImageView> views;
    uint32_t width = 0;
};

// The wide limits leave room for texture filtering and block compression. White passes isLight but
// fails isRed on green and blue, so no pixel can count as both.
bool isRed(std::array<int, 3> p) { return p[0] > 170 && p[1] < 80 && p[2] < 80; }
bool isLight(std::array<int, 3> p) { return p[0] > 190 && p[1] > 190 && p[2] > 190; }

// The banner and the word on it sit at the same depth; the word must still show, letters cut out of their cells.
TEST_F(ShaderRendering, WordDrawnOnAnOverlayShowsItsLettersOverThePicture) {
    const vk::ImageView lose = loadTexture("assets/textures/texture_lose.dds");
    const vk::ImageView font = loadTexture("assets/fonts/spritefont.dds");
    ObjectUniforms banner = screenSpaceUniforms({1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0});
    // Element 5 scales y and element 14 shifts z. The banner's y range of -0.2 to 0.2 becomes -0.1
    // to 0.1, and its depth of 0.01 becomes 0, equal to the depth of the word.
    banner.modelMatrix[5] = 0.5f;
    banner.modelMatrix[14] = -0.01f;
    // The glyph 'T' (84) at the centre, 0.2 across: column 0, row 7 of the atlas.
    const float vBottom = 1.0f - 7.0f * 0.07692308f;
    // The banner comes first so that the letter is drawn over it. The letter's top edge takes the
    // smaller v, which is the upper side of its atlas cell.
    const std::vector<Draw> draws = {
        {quad(-0.5f, -0.2f, 0.5f, 0.2f, 0.01f), banner, lose, texturePipeline},
        {quad(0.0f, -0.1f, 0.1f, 0.0f, 0.0f, 0.0f, vBottom - 0.07692308f, 0.083333336f, vBottom),
         screenSpaceUniforms({1, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 0}), font, texturePipeline},
    };
    const std::vector<uint8_t> pixels = renderAndRead(draws);
    // The letter spans y -0.1 to 0, so this point lies 24 percent down from its top and the next
    // one 70 percent, both halfway across. The third is 15 percent from the left edge, clear of
    // the stem.
    EXPECT_TRUE(isRed(pixelAt(pixels, 0.05f, -0.076f))) << "the bar of the T";
    EXPECT_TRUE(isRed(pixelAt(pixels, 0.05f, -0.03f))) << "the stem of the T";
    EXPECT_TRUE(isLight(pixelAt(pixels, 0.015f, -0.02f))) << "beside the stem the picture shows through";
    // Just inside the banner's left edge at -0.5: u is 0.001, about one texel into a picture 1024
    // texels wide.
    EXPECT_TRUE(isRed(pixelAt(pixels, -0.499f, 0.0f))) << "the transparent border takes the banner colour";
    EXPECT_FALSE(isRed(pixelAt(pixels, -0.7f, 0.0f))) << "outside the banner";
}

// A coloured mesh's colour buffer arrives as stream 2; codes decode to the colour, lit here by ambient light alone.
TEST_F(ShaderRendering, ColourCodedMeshShowsItsCodedColour) {
    // The expected colour comes from the codes alone. The font is there because binding 3 needs an
    // image in every set.
    const vk::ImageView font = loadTexture("assets/fonts/spritefont.dds");
    Mesh triangle;
    triangle.positions = {-0.9f, -0.9f, 0.5f, -0.3f, -0.9f, 0.5f, -0.6f, -0.3f, 0.5f};
    triangle.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Three floats for each of three vertices, all the same code. The vertices read floats 0 to 5
    // in pairs and leave the last three unread, so an equal value throughout gives every vertex
    // the same code.
    triangle.streamTwo.assign(9, colorCode(Color{0.2f, 0.8f, 0.4f}));
    triangle.indices = {0, 1, 2};
    const std::vector<uint8_t> pixels = renderAndRead({{triangle, screenSpaceUniforms({1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 0}), font, texturePipeline}});
    // This is the triangle's centroid, well away from its edges.
    const auto p = pixelAt(pixels, -0.6f, -0.7f);
    // The coded channels come back in steps of 1/63: 0.2 * 63 = 12.6 rounds to 13, 0.8 gives 50
    // and 0.4 gives 25. Scaled to 255 with integer division, these are 52, 202 and 101.
    EXPECT_NEAR(p[0], 13 * 255 / 63, 3);
    EXPECT_NEAR(p[1], 50 * 255 / 63, 3);
    EXPECT_NEAR(p[2], 25 * 255 / 63, 3);
}

TEST_F(ShaderRendering, NormalSwitchShowsNormalsAsColours) {
    const vk::ImageView wood = loadTexture("assets/textures/wood_texture.dds");
    const std::vector<uint8_t> pixels =
        renderAndRead({{quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f), screenSpaceUniforms({1, 1, 1, 1}, {0.1f, 0.7f, 0.1f, 2}, {1, 0, 0, 0}), wood, texturePipeline}});
    const auto p = pixelAt(pixels, 0.0f, 0.0f);
    // The quad's normal (0, 0, 1) is shown as half its value plus a half, so (0.5, 0.5, 1) reads
    // as 128, 128, 255. Neither the wood nor the lighting may alter it.
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_NEAR(p[2], 255, 2);
}

// At 523.6 ms the bob is at its height, 0.15 above the rest position.
TEST_F(ShaderRendering, PowerUpBobsWithTheElapsedTime) {
    const vk::ImageView wood = loadTexture("assets/textures/wood_texture.dds");
    ObjectUniforms resting = screenSpaceUniforms({1, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 0});
    resting.elapsedMilliseconds = 523.6f;
    resting.modelMatrix[14] = 0.5f;  // the spin turns the quad about its own centre, in front of the camera
    // The quad is only 0.06 high, so a lift of 0.15 moves it from y -0.03 to 0.03 up to 0.12 to
    // 0.18. It then covers the first probe and leaves its rest position bare.
    const std::vector<uint8_t> pixels = renderAndRead({{quad(-0.3f, -0.03f, 0.3f, 0.03f, 0.0f), resting, wood, powerupPipeline}});
    const auto lifted = pixelAt(pixels, 0.0f, 0.15f);
    // A yellow tint removes blue, so red must lead blue clearly; the wood's grain makes an exact
    // colour unsuitable.
    EXPECT_GT(lifted[0], lifted[2] + 40) << "yellow-tinted wood where the bob lifted the quad: " << lifted[0] << ", " << lifted[1] << ", " << lifted[2];
    // The second point lies far from both positions of the quad and serves as the background
    // sample, so the check does not depend on a particular clear colour.
    EXPECT_EQ(pixelAt(pixels, 0.0f, 0.0f), pixelAt(pixels, 0.0f, -0.6f)) << "the rest position is empty";
}

}  // namespace
