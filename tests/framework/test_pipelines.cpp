/*
 * Exercises the framework's graphics pipelines from creation to destruction: shader loading and
 * compile reports, layouts, blending, culling, depth, and hot reloading by direct call, in steps,
 * or through a key. A test starts the framework, builds a pipeline from shader files or source
 * text, usually draws through the handle it was first given, and then checks pixels, captured log
 * text or the framework's own tables. That first handle stays valid across reloads, because
 * binding and layout lookup resolve it to the current version. Tests that submitted a frame with a
 * pipeline wait for the device to go idle before destroying it.
 */
#include "pipelines_internal.h"
#include "shader_compiler.h"
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/special_paths.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"
#include "vulkan_test_fixture.h"

#include "core/window_callback_errors.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

// File names are appended directly, so the trailing slash has to stay. The root comes from a
// compile-time definition, which keeps the tests independent of the working directory.
const std::string kDataDir = std::string(FENNICK_SOURCE_DIR) + "/tests/framework/data/";
const std::string kCreationFailure =
    "Failed to create graphics pipeline. Check console output if there were any problems with shader compilation!";
const std::string kUnknownPipeline =
    "Couldn't find the VkPipeline passed to kstBindDescriptorSetToPipeline. Is it a valid handle and has it been "
    "created with kstCreateGraphicsPipeline(...)?";

// Without overwrite_existing, copy_file fails when the target exists, and replacing a shader that
// an earlier copy put in the scratch folder would throw.
void copyFile(const std::string& from, const std::filesystem::path& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Base fixture of the pipeline tests. The two path members decide which shaders triangleConfig()
// names, so a test picks its shaders by assigning them, or by copying files to a scratch folder,
// before it asks for a configuration.
class Pipelines : public VulkanTest {
protected:
    // Resetting the optional does nothing for a test that never made a scratch folder, so no flag
    // is needed to tell the two kinds of test apart.
    void TearDown() override {
        scratchFolder.reset();
        VulkanTest::TearDown();
    }

    // Returns void because ASSERT_TRUE leaves the enclosing function with a plain return. The
    // defaults suit tests that present frames; tests that only look at errors or tables ask for
    // offscreen targets instead.
    void startFramework(TargetKind kind = TargetKind::Swapchain, bool withDepth = true) {
        RenderTargetOptions options;
        options.kind = kind;
        options.withDepth = withDepth;
        createRenderTargets(options);
        ASSERT_TRUE(initFramework());
    }

    // Shader files the test may rewrite while the pipeline lives, in a folder of its own.
    void copyShadersToScratchFolder(const std::string& vertex, const std::string& fragment) {
        // From here on both paths point at the copies, so this has to come before
        // triangleConfig(); a pipeline created earlier would still be tied to the files in the
        // data folder. Calling it again replaces the folder.
        scratchFolder.emplace("fennick-pipelines-");
        vertexPath = (*scratchFolder / "scene.vert").string();
        fragmentPath = (*scratchFolder / "scene.frag").string();
        copyFile(kDataDir + vertex, vertexPath);
        copyFile(kDataDir + fragment, fragmentPath);
    }

    void replaceFragmentShader(const std::string& fragment) { copyFile(kDataDir + fragment, fragmentPath); }

    // A pipeline that draws without vertex buffers or descriptor sets.
    KstGraphicsPipelineConfig triangleConfig() const {
        // The configuration borrows the character data of vertexPath and fragmentPath. Assigning
        // either string afterwards can leave its pointer dangling, so set the paths first and pass
        // the result on before changing them.
        KstGraphicsPipelineConfig pipelineConfig;
        pipelineConfig.vertexShaderPath = vertexPath.c_str();
        pipelineConfig.fragmentShaderPath = fragmentPath.c_str();
        return pipelineConfig;
    }

    // One whole frame; with a pipeline it draws a triangle through the handle the test holds.
    void renderFrame(VkPipeline pipeline = VK_NULL_HANDLE) {
        // The order is fixed: an image is acquired, commands are recorded, recording ends, and the
        // image is presented. The wait is also where the frame counter advances and where replaced
        // pipelines that have come due are destroyed, which the deferred-destruction tests count
        // on.
        kstWaitForNextSwapchainImage();
        kstStartRecordingCommands();
        if (pipeline != VK_NULL_HANDLE) {
            const VkCommandBuffer commands = kstGetCurrentCommandBuffer();
            // Binding goes through the framework rather than vkCmdBindPipeline, because after a
            // reload the handle held by the test names a replaced version. The wrapper binds the
            // one currently in use.
            kstCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            vkCmdDraw(commands, 3, 1, 0, 0);
        }
        kstEndRecordingCommands();
        kstPresentCurrentSwapchainImage();
    }

    // The centre pixel (B, G, R, A) of the image rendered by the frame being recorded, which this submits
    // and presents; the copy is made while the image is still acquired.
    std::array<std::uint8_t, 4> presentAndReadCentrePixel() {
        // Takes over the end of the frame: the caller acquires, starts recording and draws, but
        // must neither end the recording nor present. Ending it first puts the drawing ahead of
        // the copy on the queue.
        kstEndRecordingCommands();
        // Looked up before presenting, while the current index still names the image this frame
        // rendered into.
        const vk::Image image = device.getSwapchainImagesKHR(swapchain).at(kstGetCurrentSwapchainImageIndex());
        const VkBuffer buffer = kstCreateHostCoherentBufferWithBackingMemory(4, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
        // A pool of its own keeps the copy apart from the framework's command buffers. Pool and
        // buffer are destroyed when the function returns, which is allowed because the fence below
        // has been waited for by then.
        const vk::UniqueCommandPool pool = device.createCommandPoolUnique(vk::CommandPoolCreateInfo({}, 0));
        const vk::UniqueCommandBuffer commands = std::move(
            device.allocateCommandBuffersUnique(vk::CommandBufferAllocateInfo(*pool, vk::CommandBufferLevel::ePrimary, 1))
                .at(0));
        commands->begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
        const vk::ImageSubresourceRange colour(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
        // Makes the copy wait for everything submitted before it and moves the image from the
        // presentation layout, in which the frame left it, to one that can be copied from. Naming
        // the true old layout matters: an undefined one would allow the contents to be discarded.
        commands->pipelineBarrier(
            vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
            vk::ImageMemoryBarrier(vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eMemoryWrite,
                                   vk::AccessFlagBits::eTransferRead, vk::ImageLayout::ePresentSrcKHR,
                                   vk::ImageLayout::eTransferSrcOptimal, VK_QUEUE_FAMILY_IGNORED,
                                   VK_QUEUE_FAMILY_IGNORED, image, colour));
        // Integer halves pick the pixel: an image of 128 by 128 is read at (64, 64). Only that one
        // texel is copied, which is why four bytes of buffer are enough.
        const vk::Extent2D extent = kstState.imageExtent;
        const vk::BufferImageCopy centre(
            0, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1),
            vk::Offset3D(static_cast<int>(extent.width / 2), static_cast<int>(extent.height / 2), 0),
            vk::Extent3D(1, 1, 1));
        commands->copyImageToBuffer(image, vk::ImageLayout::eTransferSrcOptimal, buffer, centre);
        // Two hand-overs in one barrier: the written bytes become visible to the host, and the
        // image returns to the presentation layout that the final present requires.
        commands->pipelineBarrier(
            vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eBottomOfPipe | vk::PipelineStageFlagBits::eHost,
            {}, {}, vk::BufferMemoryBarrier(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead,
                                            VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, buffer, 0, 4),
            vk::ImageMemoryBarrier(vk::AccessFlagBits::eTransferRead, {}, vk::ImageLayout::eTransferSrcOptimal,
                                   vk::ImageLayout::ePresentSrcKHR, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                                   image, colour));
        commands->end();
        const vk::UniqueFence copied = device.createFenceUnique({});
        // No semaphores are passed; the order on the queue and the barrier above are what place
        // the copy after the rendering. The fence then tells the host when the four bytes have
        // arrived, so mapping must not move ahead of the wait.
        queue.submit(vk::SubmitInfo({}, {}, *commands), *copied);
        EXPECT_EQ(device.waitForFences(*copied, VK_TRUE, UINT64_MAX), vk::Result::eSuccess);

        std::array<std::uint8_t, 4> pixel{};
        // The registry keeps ownership of the memory; only the raw handle is borrowed, and it has
        // to be unmapped before the buffer is destroyed. As the memory is host coherent, no
        // explicit invalidation is needed before reading.
        const vk::DeviceMemory memory = kstState.bufferRegistry.at(buffer).memory.get();
        std::memcpy(pixel.data(), device.mapMemory(memory, 0, 4), 4);
        device.unmapMemory(memory);
        kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
        // Presenting comes last because the image may no longer be accessed once it has been
        // handed back to the swapchain.
        kstPresentCurrentSwapchainImage();
        return pixel;
    }

    std::optional<TemporaryFolder> scratchFolder;
    // GoogleTest builds a new fixture object for each test, so a path changed by one test is back
    // at these defaults in the next.
    std::string vertexPath = kDataDir + "fullscreen_triangle.vert";
    std::string fragmentPath = kDataDir + "solid_green.frag";
};

// Checks that each file is announced exactly once, vertex before fragment, and that the new handle
// can be resolved, has a layout and draws.
TEST_F(Pipelines, PipelineFromFilesLoadsBothFilesAndDraws) {
    startFramework();
    VkPipeline pipeline = VK_NULL_HANDLE;
    {
        OutputCapture capture;
        pipeline = kstCreateGraphicsPipeline(triangleConfig());
        const std::string text = capture.finish();
        const std::vector<std::string> vertexLines =
            linesMatching(text, literalLogLine("LOG", "Loading shader file from path[" + vertexPath + "]...", "Kestrel"));
        const std::vector<std::string> fragmentLines = linesMatching(
            text, literalLogLine("LOG", "Loading shader file from path[" + fragmentPath + "]...", "Kestrel"));
        // Both sizes are asserted rather than expected, since the comparison below indexes element
        // 0 of each list.
        ASSERT_THAT(vertexLines, SizeIs(1));
        ASSERT_THAT(fragmentLines, SizeIs(1));
        EXPECT_LT(text.find(vertexLines[0]), text.find(fragmentLines[0]));
    }
    ASSERT_NE(pipeline, VK_NULL_HANDLE);
    // Before any reload a handle stands for itself; only a replacement makes the resolved handle
    // differ.
    EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
    EXPECT_NE(kstGetLayoutForPipeline(pipeline), VK_NULL_HANDLE);

    renderFrame(pipeline);
    // The submitted frame may still be executing, and Vulkan forbids destroying a pipeline that
    // pending commands use.
    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// The descriptor set must match the layout built from descriptorLayout, or validation rejects the bind.
TEST_F(Pipelines, DescriptorSetIsBoundWithTheLayoutBuiltFromTheConfiguration) {
    startFramework();
    KstGraphicsPipelineConfig pipelineConfig;
    pipelineConfig.vertexShaderPath = vertexPath.c_str();
    // Named instead of built inside the assignment, because the configuration keeps only a pointer
    // and a temporary string would be gone before the pipeline is created.
    const std::string tintedPath = kDataDir + "tinted.frag";
    pipelineConfig.fragmentShaderPath = tintedPath.c_str();
    const VkDescriptorSetLayoutBinding tint = {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT,
                                               nullptr};
    pipelineConfig.descriptorLayout = {tint};
    const VkPipeline pipeline = kstCreateGraphicsPipeline(pipelineConfig);

    // Repeats the binding given to the framework, field by field. Vulkan treats separately created
    // set layouts as compatible when they are defined identically, so a set allocated from this
    // one fits only if the framework carried over the number, type, count and stage.
    const vk::DescriptorSetLayoutBinding binding(0, vk::DescriptorType::eUniformBuffer, 1,
                                                 vk::ShaderStageFlagBits::eFragment);
    const vk::UniqueDescriptorSetLayout setLayout =
        device.createDescriptorSetLayoutUnique(vk::DescriptorSetLayoutCreateInfo({}, binding));
    const vk::DescriptorPoolSize poolSize(vk::DescriptorType::eUniformBuffer, 1);
    const vk::UniqueDescriptorPool pool =
        device.createDescriptorPoolUnique(vk::DescriptorPoolCreateInfo({}, 1, poolSize));
    // A plain handle, because the set is freed together with its pool. Nothing is drawn in this
    // test, so the set is never pointed at a buffer.
    const vk::DescriptorSet set = device.allocateDescriptorSets(vk::DescriptorSetAllocateInfo(*pool, *setLayout))[0];

    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    // The set is bound before any pipeline is bound in this command buffer, so its layout has to
    // be found from the handle passed here and not from the current binding state.
    kstBindDescriptorSetToPipeline(set, pipeline);
    kstCmdBindPipeline(kstGetCurrentCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// Offscreen targets are enough, since no frame is rendered. The compiler's report has to come
// before the general failure in the output, because the raised text only refers the reader to the
// console.
TEST_F(Pipelines, FragmentSyntaxErrorAtCreationIsReportedThenRaised) {
    startFramework(TargetKind::Offscreen);
    fragmentPath = kDataDir + "missing_semicolon.frag";
    const CapturedCall call = captureCall([this] { kstCreateGraphicsPipeline(triangleConfig()); });
    EXPECT_EQ(call.error, kCreationFailure) << "the pipeline was created";
    const std::string& text = call.output;
    // The leading newline makes the search succeed only where the report starts a line of its own.
    const std::string report = "\nERROR:   Failed to parse shader[" + fragmentPath + "] of kind[GLSLANG_STAGE_FRAGMENT]";
    const auto reportAt = text.find(report);
    ASSERT_NE(reportAt, std::string::npos) << text;
    const std::vector<std::string> errors = linesMatching(text, literalLogLine("ERROR", kCreationFailure, "Kestrel"));
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_GT(text.find(errors[0]), reportAt);
}

// The lookup error tells a foreign pipeline from one the framework built.
TEST_F(Pipelines, LayoutLookupOfAPipelineMadeByPlainVulkanRaisesAndDestroyingItStillWorks) {
    // Builds a complete pipeline with plain Vulkan calls so that the framework has never recorded
    // it, then passes it to the layout lookup and to the destroy function. The first has to refuse
    // it and the second has to accept it.
    startFramework(TargetKind::Offscreen);
    const std::string vertexSource = "#version 450\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const std::string fragmentSource =
        "#version 450\nlayout(location = 0) out vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    const std::vector<std::uint32_t> vertexWords =
        kstCompileGlslToSpirv(vertexSource, "plain vertex", GLSLANG_STAGE_VERTEX);
    const std::vector<std::uint32_t> fragmentWords =
        kstCompileGlslToSpirv(fragmentSource, "plain fragment", GLSLANG_STAGE_FRAGMENT);
    const vk::UniqueShaderModule vertexModule =
        device.createShaderModuleUnique(vk::ShaderModuleCreateInfo({}, vertexWords));
    const vk::UniqueShaderModule fragmentModule =
        device.createShaderModuleUnique(vk::ShaderModuleCreateInfo({}, fragmentWords));
    const std::array<vk::PipelineShaderStageCreateInfo, 2> stages = {
        vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eVertex, *vertexModule, "main"),
        vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eFragment, *fragmentModule, "main")};
    const vk::PipelineVertexInputStateCreateInfo vertexInput;
    const vk::PipelineInputAssemblyStateCreateInfo inputAssembly({}, vk::PrimitiveTopology::eTriangleList);
    const vk::Viewport viewport(0, 0, 128, 128, 0, 1);
    const vk::Rect2D scissor({0, 0}, {128, 128});
    const vk::PipelineViewportStateCreateInfo viewportState({}, viewport, scissor);
    vk::PipelineRasterizationStateCreateInfo rasterization;
    rasterization.lineWidth = 1.0f;
    const vk::PipelineMultisampleStateCreateInfo multisample;
    // Left at its defaults, which switch the depth test off, but still passed on: Vulkan requires
    // this state when the subpass uses a depth attachment.
    const vk::PipelineDepthStencilStateCreateInfo depthStencil;
    vk::PipelineColorBlendAttachmentState blend;
    blend.colorWriteMask = vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                           vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA;
    // Logic operations are disabled by VK_FALSE, so the eClear operation next to it has no effect.
    const vk::PipelineColorBlendStateCreateInfo colorBlend({}, VK_FALSE, vk::LogicOp::eClear, blend);
    const vk::UniquePipelineLayout layout = device.createPipelineLayoutUnique({});
    // The structure holds only pointers to the state objects above, so they must all stay alive
    // until the pipeline has been created. It is built against the framework's own render pass,
    // subpass 0.
    const vk::GraphicsPipelineCreateInfo info({}, stages, &vertexInput, &inputAssembly, nullptr, &viewportState,
                                              &rasterization, &multisample, &depthStencil, &colorBlend, nullptr,
                                              *layout, kstState.renderPass.get(), 0);
    // Not const, because ownership is released to the framework's destroy function at the end;
    // otherwise the unique handle would destroy the same pipeline a second time.
    vk::UniquePipeline plain = device.createGraphicsPipelineUnique(nullptr, info).value;

    try {
        kstGetLayoutForPipeline(*plain);
        FAIL() << "a layout was found";
    } catch (const std::runtime_error& error) {
        // One side is a std::string, so this compares text. Two character pointers would be
        // compared by address.
        EXPECT_EQ(error.what(), kUnknownPipeline);
    }
    // Destroying a foreign pipeline still destroys it; the validation layer would report it left alive.
    kstDestroyGraphicsPipeline(plain.release());
}

// Binding outside a frame reports the missing command buffer before it looks at the pipeline.
TEST_F(Pipelines, BindingWithoutACommandBufferReportsThatFirst) {
    startFramework(TargetKind::Offscreen);
    try {
        // Both handles are null, so a pipeline lookup made first would raise a different message
        // and fail the comparison below.
        kstBindDescriptorSetToPipeline(VK_NULL_HANDLE, VK_NULL_HANDLE);
        FAIL() << "nothing was raised";
    } catch (const std::runtime_error& error) {
        // The explicit std::string is needed here: both sides would otherwise be character
        // pointers, and EXPECT_EQ would compare addresses instead of text.
        EXPECT_EQ(std::string(error.what()),
                  "There are no command buffers. Have you called kstStartRecordingCommands beforehand?");
    }
}

// One row of the fixed-function table: the state to set on the pipeline and the colour expected in
// the middle of the image. The description doubles as the test name suffix, so it must be unique
// and made of letters, digits or underscores.
struct RasterCase {
    const char* description;
    const char* fragmentShader;
    VkPolygonMode polygonMode;
    VkCullModeFlags cullMode;
    bool alphaBlending;
    std::array<std::uint8_t, 4> centrePixel;  // B, G, R, A
};

// The clear colour of the fixture as bytes, and what half-transparent red blended over it gives.
constexpr std::array<std::uint8_t, 4> kCleared = {94, 102, 36, 255};
// Without blending the shader's output is stored as it is, including its alpha: 0.5 times 255 is
// 127.5, stored as 128.
constexpr std::array<std::uint8_t, 4> kOpaqueRed = {0, 0, 255, 128};
// Source and destination are each weighted by one half: blue 94 / 2 = 47, green 102 / 2 = 51, red
// (255 + 36) / 2 = 145.5. Alpha is blended with the same weights, (128 + 255) / 2 = 191.5. The
// halves are cut here, and the test's tolerance covers either rounding.
constexpr std::array<std::uint8_t, 4> kRedOverCleared = {47, 51, 145, 191};

// GoogleTest finds this overload by argument-dependent lookup and shows the description in its
// output; without it the parameter would appear as raw bytes.
void PrintTo(const RasterCase& raster, std::ostream* out) {
    *out << raster.description;
}

class PipelineRasterisation : public Pipelines, public testing::WithParamInterface<RasterCase> {};

// The triangle covers the whole image and winds clockwise on screen, so it is a back face when front
// faces wind counter-clockwise.
TEST_P(PipelineRasterisation, CentrePixelShowsTheFixedFunctionState) {
    const RasterCase& raster = GetParam();
    startFramework();
    // Must be assigned before triangleConfig() is called, as the configuration takes its pointer
    // from this string.
    fragmentPath = kDataDir + raster.fragmentShader;
    KstGraphicsPipelineConfig pipelineConfig = triangleConfig();
    pipelineConfig.polygonDrawMode = raster.polygonMode;
    pipelineConfig.triangleCullingMode = raster.cullMode;
    pipelineConfig.enableAlphaBlending = raster.alphaBlending;
    const VkPipeline pipeline = kstCreateGraphicsPipeline(pipelineConfig);

    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    const VkCommandBuffer commands = kstGetCurrentCommandBuffer();
    kstCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    vkCmdDraw(commands, 3, 1, 0, 0);
    const std::array<std::uint8_t, 4> pixel = presentAndReadCentrePixel();
    // A difference of one step per channel is accepted, because values such as 127.5 or 145.5 may
    // be rounded either way by the device.
    for (std::size_t channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(pixel[channel], raster.centrePixel[channel], 1) << "channel " << channel;
    }
    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// The two culling rows belong together: dropping the triangle for back faces and keeping it for
// front faces fixes which winding counts as front. Either row alone would also pass if culling
// were always on or always off. In the wireframe row only the edges are drawn, so the centre keeps
// the clear colour.
INSTANTIATE_TEST_SUITE_P(
    FixedFunctionState, PipelineRasterisation,
    testing::Values(
        RasterCase{"OpaqueWithoutBlending", "half_transparent_red.frag", VK_POLYGON_MODE_FILL, VK_CULL_MODE_NONE,
                   false, kOpaqueRed},
        RasterCase{"AlphaBlendedOverTheClearColour", "half_transparent_red.frag", VK_POLYGON_MODE_FILL,
                   VK_CULL_MODE_NONE, true, kRedOverCleared},
        RasterCase{"ClockwiseTriangleIsCulledAsABackFace", "half_transparent_red.frag", VK_POLYGON_MODE_FILL,
                   VK_CULL_MODE_BACK_BIT, false, kCleared},
        RasterCase{"ClockwiseTriangleIsKeptWhenFrontFacesAreCulled", "half_transparent_red.frag",
                   VK_POLYGON_MODE_FILL, VK_CULL_MODE_FRONT_BIT, false, kOpaqueRed},
        RasterCase{"WireframeLeavesTheInteriorCleared", "half_transparent_red.frag", VK_POLYGON_MODE_LINE,
                   VK_CULL_MODE_NONE, false, kCleared}),
    [](const testing::TestParamInfo<RasterCase>& testCase) { return std::string(testCase.param.description); });

class PipelineDepthTest : public Pipelines, public testing::WithParamInterface<bool> {};

// Both triangles lie at the same depth: the depth test (less, not less-or-equal) keeps the first one, and
// without a depth attachment there is no test, so the second one wins.
TEST_P(PipelineDepthTest, RunsExactlyWhenTheRenderPassHasDepth) {
    const bool withDepth = GetParam();
    startFramework(TargetKind::Swapchain, withDepth);
    // The path may change between the two creations because each call has finished with its
    // configuration when it returns.
    fragmentPath = kDataDir + "half_transparent_red.frag";
    const VkPipeline first = kstCreateGraphicsPipeline(triangleConfig());
    fragmentPath = kDataDir + "solid_green.frag";
    const VkPipeline second = kstCreateGraphicsPipeline(triangleConfig());

    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    const VkCommandBuffer commands = kstGetCurrentCommandBuffer();
    // The drawing order decides the result: red is drawn first and green second at equal depth, so
    // red survives only if the depth test rejects the second triangle.
    for (const VkPipeline pipeline : {first, second}) {
        kstCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        vkCmdDraw(commands, 3, 1, 0, 0);
    }
    const std::array<std::uint8_t, 4> opaqueGreen = {0, 255, 0, 255};
    // The alpha of 128 in kOpaqueRed also shows that triangleConfig() leaves blending off: blended
    // red would have picked up part of the clear colour.
    EXPECT_EQ(presentAndReadCentrePixel(), withDepth ? kOpaqueRed : opaqueGreen);
    device.waitIdle();
    kstDestroyGraphicsPipeline(first);
    kstDestroyGraphicsPipeline(second);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDepth, PipelineDepthTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& testCase) {
                             return std::string(testCase.param ? "DepthAttachment" : "NoDepthAttachment");
                         });

// The default pipeline is built at initialisation but never reloaded.
TEST_F(Pipelines, HotReloadReportsZeroWhenNoPipelineWasCreated) {
    startFramework();
    EXPECT_NE(kstGetDefaultPipeline(), VK_NULL_HANDLE);
    OutputCapture capture;
    kstHotReloadPipelines();
    EXPECT_THAT(linesMatching(capture.finish(),
                              literalLogLine("LOG", "About to hot-reload 0 known graphics pipelines...", "Kestrel")),
                SizeIs(1));
}

// The vertex file exists, so only the fragment path can be the cause. The raised error names the
// file instead of giving the general creation failure, and the same text is logged exactly once.
TEST_F(Pipelines, MissingShaderFileIsAFrameworkErrorAtCreation) {
    startFramework(TargetKind::Offscreen);
    fragmentPath = kDataDir + "no_such_shader.frag";
    const CapturedCall call = captureCall([this] { kstCreateGraphicsPipeline(triangleConfig()); });
    EXPECT_EQ(call.error, "Unable to load file[" + fragmentPath + "].") << "the pipeline was created";
    EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", "Unable to load file[" + fragmentPath + "].", "Kestrel")),
                SizeIs(1));
}

// A shader path that names a pipe, a device or a folder is refused at once with its reason, never waited for.
TEST_F(Pipelines, ASpecialShaderFileIsAFrameworkErrorWithItsReason) {
    startFramework(TargetKind::Offscreen);
    const SpecialPaths special;
    // A single framework serves the whole loop, so a refused path must also leave it able to take
    // the next creation call.
    for (const SpecialPath& path : special.all()) {
        fragmentPath = path.path.string();
        const CapturedCall call = captureCall([this] { kstCreateGraphicsPipeline(triangleConfig()); });
        EXPECT_EQ(call.error, "Unable to load file[" + fragmentPath + "]: " + path.refusal + ".") << path.what;
    }
}

// Unlike a compile error, a shader file that vanished stops the reload with the framework error.
TEST_F(Pipelines, ShaderFileRemovedBeforeAHotReloadRaisesTheFrameworkError) {
    startFramework(TargetKind::Offscreen);
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    std::filesystem::remove(vertexPath);
    EXPECT_EQ(captureCall(kstHotReloadPipelines).error, "Unable to load file[" + vertexPath + "].")
        << "the reload went on";
    // The failed reload must not have touched the table: the handle still stands for the original
    // pipeline, which can be destroyed as usual.
    EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
    kstDestroyGraphicsPipeline(pipeline);
}

// The caller may release its configuration and sources at once; a reload compiles the framework's copies.
TEST_F(Pipelines, PipelineFromMemoryReloadsFromItsOwnCopyOfTheSources) {
    startFramework();
    VkPipeline pipeline = VK_NULL_HANDLE;
    {
        std::string vertexSource = "#version 450\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.5, 1.0); }\n";
        std::string fragmentSource =
            "#version 450\nlayout(location = 0) out vec4 color;\nvoid main() { color = vec4(1.0); }\n";
        KstGraphicsPipelineConfig pipelineConfig;
        pipelineConfig.vertexShaderPath = vertexSource.c_str();
        pipelineConfig.fragmentShaderPath = fragmentSource.c_str();
        // The second argument makes the framework read the two path fields as GLSL source text
        // instead of file names.
        pipeline = kstCreateGraphicsPipeline(pipelineConfig, true);
        // Overwriting in place with the same length changes the bytes behind any pointer the
        // framework might have kept. A reload reading through such a pointer would then meet text
        // that cannot compile, even before the strings are freed.
        vertexSource.assign(vertexSource.size(), '#');
        fragmentSource.assign(fragmentSource.size(), '#');
    }
    OutputCapture capture;
    kstHotReloadPipelines();
    const std::string output = capture.finish();
    EXPECT_THAT(output, Not(HasSubstr("Failed to"))) << output;
    // The absence of an error alone could mean that nothing was reloaded; a changed handle proves
    // that a new pipeline was built from the copies.
    EXPECT_NE(kstResolvePipelineHandle(pipeline), pipeline);
    kstDestroyGraphicsPipeline(pipeline);
}

// A typo in a shader file must not stop the game: the pipeline stays, and the fixed file replaces it.
TEST_F(Pipelines, HotReloadKeepsThePipelineWhileTheShaderIsBrokenAndReplacesItOnceFixed) {
    startFramework();
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    renderFrame(pipeline);

    replaceFragmentShader("missing_semicolon.frag");
    {
        OutputCapture capture;
        kstHotReloadPipelines();
        const std::string output = capture.finish();
        EXPECT_THAT(linesMatching(output,
                                  literalLogLine("LOG", "About to hot-reload 1 known graphics pipelines...", "Kestrel")),
                    SizeIs(1));
        EXPECT_THAT(output, HasSubstr("\nERROR:   Failed to parse shader[" + fragmentPath +
                                             "] of kind[GLSLANG_STAGE_FRAGMENT]"));
    }
    // A failed compile must leave no trace: the handle resolves to the same pipeline, and nothing
    // is queued for destruction, since that pipeline is still in use.
    EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
    EXPECT_THAT(kstGetDeferredPipelines(), IsEmpty());
    renderFrame(pipeline);

    replaceFragmentShader("solid_green.frag");
    {
        OutputCapture capture;
        kstHotReloadPipelines();
        EXPECT_THAT(capture.finish(), Not(HasSubstr("Failed to")));
    }
    const VkPipeline reloaded = kstResolvePipelineHandle(pipeline);
    EXPECT_NE(reloaded, pipeline);
    // The replaced pipeline is not destroyed at once, because a submitted frame may still use it.
    // It is queued under the frame after the current one.
    EXPECT_THAT(kstGetDeferredPipelines(), ElementsAre(KstDeferredPipeline{pipeline, kstState.frameCounter + 1}));
    EXPECT_NE(kstGetLayoutForPipeline(pipeline), VK_NULL_HANDLE);
    // Draws through the handle from before the reload, as a game would that never learns about the
    // new one.
    renderFrame(pipeline);

    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// A shader that compiles but reads a descriptor its layout lacks would crash a driver, so it is refused alike.
TEST_F(Pipelines, ShaderReadingABindingTheLayoutLacksIsReportedThenRaisedAtCreation) {
    startFramework();
    fragmentPath = kDataDir + "reads_undeclared_binding.frag";
    const CapturedCall call = captureCall([this] { kstCreateGraphicsPipeline(triangleConfig()); });
    EXPECT_EQ(call.error, kCreationFailure);
    EXPECT_THAT(call.output, HasSubstr("\nERROR:   Shader does not fit its pipeline's descriptor layout[" +
                                         fragmentPath + "] of kind[GLSLANG_STAGE_FRAGMENT]\n         Mismatch[set 0, "
                                         "binding 7: the shader reads a UniformBuffer the descriptor layout does not "
                                         "declare]"));
    // One layout means that the refused pipeline left none of its own in the table, so repeated
    // failures do not make it grow.
    EXPECT_EQ(kstGetPipelineLayoutCount(), 1u) << "only the default pipeline's layouts";
}

TEST_F(Pipelines, HotReloadKeepsThePipelineWhenItsShaderNoLongerFitsTheLayout) {
    startFramework();
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    renderFrame(pipeline);

    replaceFragmentShader("reads_undeclared_binding.frag");
    {
        OutputCapture capture;
        kstHotReloadPipelines();
        const std::string output = capture.finish();
        EXPECT_THAT(output, HasSubstr("Mismatch[set 0, binding 7:"));
        // messageIdNumber is a field of Vulkan's debug messenger data, so its absence shows that
        // the mismatch was caught before the validation layer had something to report.
        EXPECT_THAT(output, Not(HasSubstr("messageIdNumber[")));
    }
    EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
    EXPECT_THAT(kstGetDeferredPipelines(), IsEmpty());
    OutputCapture frameCapture;
    renderFrame(pipeline);
    EXPECT_THAT(frameCapture.finish(), Not(HasSubstr("messageIdNumber[")));

    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// Every reload replaces the pipeline; the replaced one's descriptor set and pipeline layouts go with it.
TEST_F(Pipelines, TwentyHotReloadsDoNotGrowTheLayoutTable) {
    startFramework();
    const VkPipeline first = kstCreateGraphicsPipeline(triangleConfig());
    const VkPipeline second = kstCreateGraphicsPipeline(triangleConfig());
    renderFrame(first);
    // Here the count is 3, one for the default pipeline and one for each of the two above. The
    // limit after the loop is therefore 7, while 20 reloads that released nothing would reach 3 +
    // 20 * 2 = 43.
    const std::size_t layoutsBefore = kstGetPipelineLayoutCount();
    for (int reload = 0; reload < 20; ++reload) {
        {
            const OutputCapture quiet;
            kstHotReloadPipelines();
        }
        // Each round starts only two frames, one short of the three after which a replaced
        // pipeline is destroyed. Older versions therefore go when the next reload releases them,
        // not through frames passing.
        renderFrame(first);
        renderFrame(second);
    }
    // The versions of the last reload may still wait for their frames; nothing older may be left.
    EXPECT_LE(kstGetPipelineLayoutCount(), layoutsBefore + 2 * 2);
    // No further reload follows, so three more frame starts are enough for the versions replaced
    // last to come due.
    renderFrame(first);
    renderFrame(first);
    renderFrame(first);
    EXPECT_EQ(kstGetPipelineLayoutCount(), layoutsBefore);
    EXPECT_NE(kstGetLayoutForPipeline(first), VK_NULL_HANDLE);

    device.waitIdle();
    kstDestroyGraphicsPipeline(first);
    kstDestroyGraphicsPipeline(second);
    EXPECT_EQ(kstGetPipelineLayoutCount(), layoutsBefore - 2);
}

// Pipelines of the same files share one compile; a reload reads the files again and keeps only what they hold now.
TEST_F(Pipelines, ShadersSharedByPipelinesAreCompiledOnceAndAReloadKeepsOnlyTheirCurrentText) {
    startFramework();
    // Counts the sources already compiled at start-up, so that the check after both creations
    // measures only what these pipelines add.
    const std::size_t builtIn = kstGetCompiledShaderSourceCount();
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const VkPipeline first = kstCreateGraphicsPipeline(triangleConfig());
    const VkPipeline second = kstCreateGraphicsPipeline(triangleConfig());
    EXPECT_EQ(kstGetCompiledShaderSourceCount(), builtIn + 2);

    replaceFragmentShader("half_transparent_red.frag");
    {
        const OutputCapture quiet;
        kstHotReloadPipelines();
    }
    // Not builtIn + 2: the reload keeps only the sources it has just read, so the start-up entries
    // are dropped along with the old green fragment shader.
    EXPECT_EQ(kstGetCompiledShaderSourceCount(), 2u) << "one vertex and one fragment source, both read afresh";
    renderFrame(first);
    // Recorded by hand instead of with renderFrame(), because the pixel has to be read before the
    // image is presented.
    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    kstCmdBindPipeline(kstGetCurrentCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, second);
    vkCmdDraw(kstGetCurrentCommandBuffer(), 3, 1, 0, 0);
    const std::array<std::uint8_t, 4> pixel = presentAndReadCentrePixel();
    // Index 2 is red and index 1 is green. The edited shader gives 255 against 0, and the old
    // green one would give 0 against 255.
    EXPECT_GT(pixel[2], pixel[1]) << "the second pipeline draws with the edited, red shader";

    device.waitIdle();
    kstDestroyGraphicsPipeline(first);
    kstDestroyGraphicsPipeline(second);
}

// With one frame in flight, the third frame start after a reload is the first at which nothing uses the old one.
TEST_F(Pipelines, ReplacedPipelineIsDestroyedAtTheThirdFrameStartAfterTheReload) {
    startFramework();
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    renderFrame(pipeline);
    // With the counter at N, the entry below carries N + 1. Two whole frames bring the counter to
    // N + 2 with the entry still queued, and the next wait brings it to N + 3 and empties the
    // queue.
    const std::int64_t reloadFrame = kstState.frameCounter;
    kstHotReloadPipelines();
    ASSERT_THAT(kstGetDeferredPipelines(), ElementsAre(KstDeferredPipeline{pipeline, reloadFrame + 1}));

    renderFrame(pipeline);
    renderFrame(pipeline);
    EXPECT_THAT(kstGetDeferredPipelines(), SizeIs(1)) << "destroyed while a submitted frame could still use it";
    // Only the start of the frame is issued before the checks, which proves that the release
    // happens there and not at recording or presenting. The calls further down complete the frame
    // so that the acquired image is presented.
    kstWaitForNextSwapchainImage();
    EXPECT_THAT(kstGetDeferredPipelines(), IsEmpty());
    EXPECT_EQ(kstState.frameCounter, reloadFrame + 3);
    kstStartRecordingCommands();
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();

    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// A second reload releases the version the first one replaced before it builds its own, so a burst of
// reloads keeps one superseded generation at most.
TEST_F(Pipelines, ASecondReloadReleasesWhatTheFirstReplacedBeforeBuilding) {
    startFramework();
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    renderFrame(pipeline);
    kstHotReloadPipelines();
    const VkPipeline firstReload = kstResolvePipelineHandle(pipeline);
    ASSERT_THAT(kstGetDeferredPipelines(), ElementsAre(KstDeferredPipeline{pipeline, kstState.frameCounter + 1}));
    // No frame lies between the two reloads, so the frame counter cannot have made the first entry
    // due. That it has vanished from the list below is the work of the reload itself.
    kstHotReloadPipelines();
    const VkPipeline secondReload = kstResolvePipelineHandle(pipeline);

    EXPECT_NE(secondReload, firstReload);
    EXPECT_THAT(kstGetDeferredPipelines(), ElementsAre(KstDeferredPipeline{firstReload, kstState.frameCounter + 1}));
    renderFrame(pipeline);
    renderFrame(pipeline);
    renderFrame(pipeline);
    EXPECT_THAT(kstGetDeferredPipelines(), IsEmpty());
    // The handle from creation leads straight to the newest version, even though it skipped one
    // and both older ones are gone.
    EXPECT_EQ(kstResolvePipelineHandle(pipeline), secondReload);

    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// A vertex shader whose macros nest `levels` deep, each level doubling the preprocessor's work (and the
// memory it holds until the compile ends): 18 levels take a few tenths of a second here.
std::string slowVertexShader(int levels) {
    // A0 returns its argument unchanged, so however deep the nesting, the text expands to the
    // plain literal 0.5 and the shader compiles.
    std::string text = "#version 450\n#define A0(x) x\n";
    for (int level = 1; level <= levels; ++level) {
        const std::string previous = "A" + std::to_string(level - 1);
        // Each level applies the one below it twice: A1(x) is A0(A0(x)) and A2(x) is A1(A1(x)).
        // With 18 levels that makes 2 to the power of 18, or 262144, uses of A0.
        text += "#define A" + std::to_string(level) + "(x) " + previous + "(" + previous + "(x))\n";
    }
    return text + "void main() { gl_Position = vec4(A" + std::to_string(levels) + "(0.5)); }\n";
}

// Pipelines sharing a broken shader file compile it once per reload, so its report appears once.
TEST_F(Pipelines, ABrokenShaderSharedByPipelinesIsReportedOncePerReload) {
    startFramework();
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const std::array<VkPipeline, 3> pipelines = {kstCreateGraphicsPipeline(triangleConfig()),
                                                 kstCreateGraphicsPipeline(triangleConfig()),
                                                 kstCreateGraphicsPipeline(triangleConfig())};
    replaceFragmentShader("missing_semicolon.frag");
    // The second round shows that a failure is not silently remembered: the file is compiled and
    // reported again although its text has not changed.
    for (int reload = 0; reload < 2; ++reload) {
        OutputCapture capture;
        kstHotReloadPipelines();
        const std::string output = capture.finish();
        EXPECT_THAT(linesMatching(output, "ERROR:   Failed to parse shader\\[.*"), SizeIs(1)) << output;
        EXPECT_THAT(output, HasSubstr("Hot-reloaded 0 of 3 graphics pipelines"));
    }
    for (const VkPipeline pipeline : pipelines) {
        EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
        // No frame was rendered with these pipelines, so they can be destroyed without waiting for
        // the device.
        kstDestroyGraphicsPipeline(pipeline);
    }
}

// The compiles of a reload run apart: the pipeline in use draws on until they end, and only then is
// the new one built and put in use.
TEST_F(Pipelines, AStartedReloadKeepsThePipelineInUseUntilItsCompilesEnd) {
    startFramework();
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the reload reads the file. Every vertex of this shader lands on one point,
        // so the reloaded pipeline draws nothing visible.
        std::ofstream(vertexPath) << slowVertexShader(18);
    }
    OutputCapture capture;
    kstStartPipelineReload();
    EXPECT_TRUE(kstPipelineReloadPending());
    // Depends on the compile lasting longer than the step from the call above to this one. With
    // fewer macro levels the reload could already be done here, and the loop below might not
    // render a single frame.
    EXPECT_FALSE(kstFinishPipelineReload()) << "a compile of tenths of a second ended at once";
    int framesMeanwhile = 0;
    // Finishing is a poll: it returns false while compiles are running and true on the call that
    // installs the result. Frames go on in between, and until then the handle must resolve to the
    // old version.
    while (!kstFinishPipelineReload()) {
        EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
        renderFrame(pipeline);
        ++framesMeanwhile;
    }
    const std::string output = capture.finish();
    EXPECT_GT(framesMeanwhile, 0);
    EXPECT_FALSE(kstPipelineReloadPending());
    EXPECT_THAT(output, HasSubstr("Hot-reloaded 1 of 1 graphics pipelines")) << output;
    EXPECT_NE(kstResolvePipelineHandle(pipeline), pipeline);
    renderFrame(pipeline);
    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// Reloads asked for while one is pending become one more reload after it, however many they are.
TEST_F(Pipelines, ReloadsAskedForWhileOneIsPendingFollowItOnce) {
    startFramework();
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    OutputCapture capture;
    for (int request = 0; request < 5; ++request) {
        // The first request starts a reload; the other four arrive while it is pending and merge
        // into a single follow-up, so five requests give two reloads.
        kstStartPipelineReload();
    }
    int reloadsInstalled = 0;
    // Loops on the pending state and not on the result of finishing, because the first reload that
    // is installed is followed by the merged one.
    while (kstPipelineReloadPending()) {
        reloadsInstalled += kstFinishPipelineReload() ? 1 : 0;
    }
    const std::string output = capture.finish();
    EXPECT_EQ(reloadsInstalled, 2);
    EXPECT_THAT(linesMatching(output, literalLogLine("LOG", "About to hot-reload 1 known graphics pipelines...",
                                                     "Kestrel")),
                SizeIs(2));
    device.waitIdle();
    kstDestroyGraphicsPipeline(pipeline);
}

// The newest version goes at once; the version it replaced still waits for its frame, or for teardown.
TEST_F(Pipelines, DestroyingAReloadedPipelineRightBeforeShutdownLeavesNothingBehind) {
    startFramework();
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    renderFrame(pipeline);
    kstHotReloadPipelines();
    // One frame after the reload is too few for the replaced version to come due, so it is still
    // queued when the newest one is destroyed below.
    renderFrame(pipeline);
    device.waitIdle();

    kstDestroyGraphicsPipeline(pipeline);
    // The handle resolves to itself again, which shows that the entry leading to the reloaded
    // version was removed together with that version.
    EXPECT_EQ(kstResolvePipelineHandle(pipeline), pipeline);
    EXPECT_THAT(kstGetDeferredPipelines(), SizeIs(1));
    {
        // A destroyed pipeline must also leave the list of those to reload; otherwise this call
        // would build it anew, with nobody left to destroy it.
        OutputCapture capture;
        kstHotReloadPipelines();
        EXPECT_THAT(capture.finish(), HasSubstr("About to hot-reload 0 known graphics pipelines..."));
    }
    // The fixture's teardown destroys the device next, and the validation layer reports any pipeline still alive.
}

// One recorded callback call. The defaulted comparison covers all fields, so ElementsAre checks
// the complete argument list at once.
struct KeyEvent {
    GLFWwindow* window;
    int key;
    int scancode;
    int action;
    int modifierBits;
    bool operator==(const KeyEvent&) const = default;
};
// Global because a GLFW callback is a plain function pointer and cannot capture a test's state. It
// outlives each test, so a test that uses it has to clear it first.
std::vector<KeyEvent> eventsSeenByTheGame;

void gameKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifierBits) {
    eventsSeenByTheGame.push_back({window, key, scancode, action, modifierBits});
}

GLFWkeyfun installedKeyCallback(GLFWwindow* window) {
    // GLFW offers no getter for the key callback; setting one returns the previous one. The
    // original is put back immediately, before polling could deliver a key event to the empty
    // slot.
    const GLFWkeyfun installed = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, installed);
    return installed;
}

// Only a release of the key with exactly the stored modifier bits reloads; the game sees every event once.
TEST_F(Pipelines, HotReloadKeyReloadsOnlyOnAnUnmodifiedReleaseAndForwardsEveryEvent) {
    startFramework();
    eventsSeenByTheGame.clear();
    glfwSetKeyCallback(window, gameKeyCallback);
    kstEnablePipelineHotReloading(window, GLFW_KEY_F5, 0);
    // Enabled twice on purpose. A second call that took the framework's own callback for the
    // game's would forward events to itself; the check for exactly one recorded event per case
    // guards against that.
    kstEnablePipelineHotReloading(window, GLFW_KEY_F5, 0);
    const GLFWkeyfun callback = installedKeyCallback(window);
    ASSERT_EQ(callback, &kstHotReloadKeyCallback);

    struct Case {
        int key;
        int action;
        int modifierBits;
        bool reloads;
    };
    const std::vector<Case> cases = {
        {GLFW_KEY_F5, GLFW_RELEASE, 0, true},
        {GLFW_KEY_F5, GLFW_RELEASE, GLFW_MOD_SHIFT, false},
        {GLFW_KEY_F5, GLFW_PRESS, 0, false},
        {GLFW_KEY_F5, GLFW_REPEAT, 0, false},
        {GLFW_KEY_F4, GLFW_RELEASE, 0, false},
    };
    for (const Case& event : cases) {
        eventsSeenByTheGame.clear();
        OutputCapture capture;
        // Calls the installed callback directly, so the table needs no real key presses. The
        // scancode takes no part in the expected decision and is only checked to arrive unchanged.
        callback(window, event.key, 71, event.action, event.modifierBits);
        EXPECT_EQ(capture.finish().find("About to hot-reload") != std::string::npos, event.reloads)
            << "key " << event.key << " action " << event.action << " modifiers " << event.modifierBits;
        EXPECT_THAT(eventsSeenByTheGame,
                    ElementsAre(KeyEvent{window, event.key, 71, event.action, event.modifierBits}));
    }
}

// GLFW forbids its shutdown from inside a callback and exceptions through its frames: a reload that fails
// in the key callback leaves GLFW up and the callback returns; the same error is raised after polling.
TEST_F(Pipelines, AReloadErrorInTheKeyCallbackIsRaisedOnlyAfterPollingReturns) {
    startFramework();
    copyShadersToScratchFolder("fullscreen_triangle.vert", "solid_green.frag");
    const VkPipeline pipeline = kstCreateGraphicsPipeline(triangleConfig());
    kstEnablePipelineHotReloading(window, GLFW_KEY_F5, 0);
    std::filesystem::remove(vertexPath);
    {
        const OutputCapture quiet;
        // The inner call fetches the installed callback and the outer one invokes it. The reload
        // fails on the missing file, and an exception leaving the callback would end the test
        // right here.
        installedKeyCallback(window)(window, GLFW_KEY_F5, 71, GLFW_RELEASE, 0);
    }
    // After a shutdown this query would return 0 instead of GLFW_TRUE, so it also tells whether
    // GLFW is still initialised.
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_VISIBLE), GLFW_TRUE) << "GLFW was shut down inside the callback";
    // The marker for being inside a callback has to be cleared on the failing path too, not just
    // after a successful reload.
    EXPECT_FALSE(insideWindowCallback());
    kstDestroyGraphicsPipeline(pipeline);
    try {
        // Called directly in place of real polling; it throws the error that the callback stored.
        raiseWindowCallbackError();
        FAIL() << "the kept error was not raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "Unable to load file[" + vertexPath + "].");
    }
    // Raised once: the next polling has nothing to raise.
    EXPECT_NO_THROW(raiseWindowCallbackError());
}

// A real F5 press and release through the X server reaches the reload during ordinary event polling.
TEST_F(Pipelines, ReleasingTheRealF5KeyReloadsDuringEventPolling) {
    startFramework();
    eventsSeenByTheGame.clear();
    glfwSetKeyCallback(window, gameKeyCallback);
    kstEnablePipelineHotReloading(window, GLFW_KEY_F5, 0);
    int x = 0;
    int y = 0;
    // The pointer is sent to a spot 100 pixels right and down from this corner, so the window has
    // to be larger than that for it to receive the key.
    glfwGetWindowPos(window, &x, &y);
    // Without a window manager the keyboard focus follows the pointer.
    const std::string pointer = "xdotool mousemove --sync " + std::to_string(x + 100) + " " + std::to_string(y + 100);
    ASSERT_EQ(std::system(pointer.c_str()), 0);
    // Gives GLFW a chance to handle the events caused by the pointer move before the key is sent.
    glfwPollEvents();
    ASSERT_EQ(std::system("xdotool key F5"), 0);

    OutputCapture capture;
    // Key events arrive asynchronously, so polling goes on until press and release have both been
    // seen, for at most 200 rounds of 10 milliseconds, about two seconds.
    for (int attempt = 0; attempt < 200 && eventsSeenByTheGame.size() < 2; ++attempt) {
        glfwPollEvents();
        usleep(10000);
    }
    // One line for two events means that the press did not trigger a reload. The count in it is 0
    // because this test creates no pipeline, yet the line is still logged.
    EXPECT_THAT(linesMatching(capture.finish(),
                              literalLogLine("LOG", "About to hot-reload 0 known graphics pipelines...", "Kestrel")),
                SizeIs(1));
    ASSERT_THAT(eventsSeenByTheGame, SizeIs(2));
    EXPECT_EQ(eventsSeenByTheGame[0].action, GLFW_PRESS);
    EXPECT_EQ(eventsSeenByTheGame[1].action, GLFW_RELEASE);
    EXPECT_EQ(eventsSeenByTheGame[1].key, GLFW_KEY_F5);
}

}  // namespace
