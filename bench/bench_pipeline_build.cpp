// What a pipeline costs to build from GLSL files, next to a bare glslang compile of the same shaders.
// "Warm" runs reuse glslang's built-in symbol tables; "first in process" runs drop them before each
// iteration (the framework's compiler process is finalised and started again), as a fresh process would.
// The framework runs on a headless lavapipe device with a render pass like the game's; no window is needed.
#include "framework_state.h"
#include "pipelines_internal.h"
#include "shader_compiler.h"
#include "support/lavapipe_device.h"
#include "support/output_capture.h"
#include "support/text_files.h"

#include <benchmark/benchmark.h>
#include <glslang/Include/glslang_c_interface.h>
#include <vulkan/vulkan.hpp>

#include <array>
#include <stdexcept>
#include <string>

namespace {

// The same vertex and fragment shader pair is timed through glslang called directly, through the
// framework's compile step and through a whole pipeline build. Each benchmark first constructs a
// HeadlessFramework, which fills the global kstState and starts the pipeline system; its
// destructor empties that state again, so only one may exist at a time. The first-in-process
// benchmarks drop glslang's tables while the timer is paused, so the compile that follows pays for
// rebuilding them.
const std::string kVertexPath = std::string(FENNICK_SOURCE_DIR) + "/tests/framework/data/lit_textured.vert";
const std::string kFragmentPath = std::string(FENNICK_SOURCE_DIR) + "/tests/framework/data/lit_textured.frag";

// glslang's C interface used directly, with the framework's own compiler settings, as the yardstick.
std::size_t compileWithBareGlslang(const std::string& source, glslang_stage_t stage) {
    // One input drives creation, preprocessing and parsing, and each step runs only if the one
    // before it succeeded. The word count stays 0 when a step fails, so both objects can be
    // deleted before the function throws.
    const glslang_input_t input = kstGlslangInput(source, stage);
    glslang_shader_t* shader = glslang_shader_create(&input);
    glslang_program_t* program = glslang_program_create();
    std::size_t words = 0;
    if (glslang_shader_preprocess(shader, &input) && glslang_shader_parse(shader, &input)) {
        glslang_program_add_shader(program, shader);
        if (glslang_program_link(program, kKstGlslangLinkMessages)) {
            glslang_program_SPIRV_generate(program, stage);
            words = glslang_program_SPIRV_get_size(program);
        }
    }
    // glslang requires a linked program to be deleted before the shaders linked into it.
    glslang_program_delete(program);
    glslang_shader_delete(shader);
    if (words == 0) {
        throw std::runtime_error("the benchmark shaders did not compile");
    }
    return words;
}

LavapipeOptions headlessOptions() {
    LavapipeOptions options;
    options.name = "Kestrel benchmarks";
    options.withWindow = false;
    return options;
}

// A headless device and a colour + depth render pass, handed to the framework's state as initialisation would.
class HeadlessFramework {
public:
    HeadlessFramework() {

        // Pipeline creation needs the formats, sample counts and attachment references of a render
        // pass. No pass is begun in these benchmarks, so the load, store and layout settings never
        // take effect.
        const std::array<vk::AttachmentDescription, 2> attachments = {
            vk::AttachmentDescription({}, vk::Format::eB8G8R8A8Unorm, vk::SampleCountFlagBits::e1,
                                      vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                      vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                      vk::ImageLayout::eUndefined, vk::ImageLayout::ePresentSrcKHR),
            vk::AttachmentDescription({}, vk::Format::eD32Sfloat, vk::SampleCountFlagBits::e1,
                                      vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eDontCare,
                                      vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                      vk::ImageLayout::eUndefined, vk::ImageLayout::eDepthStencilAttachmentOptimal)};
        const vk::AttachmentReference colorReference(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::AttachmentReference depthReference(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colorReference, {},
                                             &depthReference);
        // Device, render pass, extent and depth flag are set before the pipeline system starts,
        // and initialized is raised last. The extent is written out because a headless device has
        // no swapchain to take it from.
        kstState.device = lavapipe_.device;
        kstState.renderPass = lavapipe_.device.createRenderPassUnique(vk::RenderPassCreateInfo({}, attachments, subpass));
        kstState.imageExtent = vk::Extent2D(800, 800);
        kstState.hasDepthAttachment = true;
        kstInitializePipelineSystem();
        kstState.initialized = true;
    }

    // Undoes the constructor while the device still exists, since lavapipe_ is destroyed only
    // after this body. kstState is global and outlives this object, so its render pass has to be
    // reset here; left in place, it would later be destroyed through a device that is gone.
    ~HeadlessFramework() {
        kstState.initialized = false;
        kstReleasePipelineLayouts();
        kstReleaseDefaultPipelineAndCompiler();
        kstState.renderPass.reset();
        kstState.device = nullptr;
    }

    // A copy's destructor would tear down the shared kstState a second time.
    HeadlessFramework(const HeadlessFramework&) = delete;
    HeadlessFramework& operator=(const HeadlessFramework&) = delete;

private:
    LavapipeDevice lavapipe_{headlessOptions()};
};

// The game's kind of pipeline: three vertex streams and the four bindings of the scene shaders.
KstGraphicsPipelineConfig scenePipelineConfig() {
    KstGraphicsPipelineConfig config;
    // The path strings live as long as the program, so pointers taken from them stay valid after
    // this function returns.
    config.vertexShaderPath = kVertexPath.c_str();
    config.fragmentShaderPath = kFragmentPath.c_str();
    // Each entry is a binding, a stride in bytes and a step rate: 12 bytes hold three 32-bit
    // floats, 8 hold two.
    config.vertexInputBuffers = {{0, 12, VK_VERTEX_INPUT_RATE_VERTEX},
                                 {1, 12, VK_VERTEX_INPUT_RATE_VERTEX},
                                 {2, 8, VK_VERTEX_INPUT_RATE_VERTEX}};
    // Each entry is a location, a binding, a format and an offset. Every attribute has a buffer to
    // itself, so the offsets are 0 and the format fills the stride: the two floats at location 2
    // take the 8 bytes of binding 2.
    config.inputAttributeDescriptions = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                         {1, 1, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                         {2, 2, VK_FORMAT_R32G32_SFLOAT, 0}};
    const VkShaderStageFlags both = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    // The binding numbers and types have to agree with what the two shader files declare.
    config.descriptorLayout = {{0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
                               {1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
                               {2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
                               {3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr}};
    return config;
}

void dropCompilerSymbolTables() {
    // Finalising and initialising as a pair leaves glslang ready for the next compile and for the
    // framework's own teardown.
    glslang_finalize_process();
    glslang_initialize_process();
}

void BM_BareGlslangCompilePairWarm(benchmark::State& state) {
    // compileWithBareGlslang does not initialise glslang itself, so it relies on the framework
    // object even though it bypasses the framework's compile step.
    const HeadlessFramework framework;
    const std::string vertex = readFile(kVertexPath);
    const std::string fragment = readFile(kFragmentPath);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compileWithBareGlslang(vertex, GLSLANG_STAGE_VERTEX));
        benchmark::DoNotOptimize(compileWithBareGlslang(fragment, GLSLANG_STAGE_FRAGMENT));
    }
}
BENCHMARK(BM_BareGlslangCompilePairWarm)->Unit(benchmark::kMillisecond);

// The framework's compile step alone, to tell its own overhead from the driver's pipeline creation.
void BM_FrameworkCompilePairWarm(benchmark::State& state) {
    const HeadlessFramework framework;
    // The sources are read before the loop, as in the bare benchmark, so neither figure includes
    // file access and the two can be compared directly.
    const std::string vertex = readFile(kVertexPath);
    const std::string fragment = readFile(kFragmentPath);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kstCompileGlslToSpirv(vertex, kVertexPath, GLSLANG_STAGE_VERTEX));
        benchmark::DoNotOptimize(kstCompileGlslToSpirv(fragment, kFragmentPath, GLSLANG_STAGE_FRAGMENT));
    }
}
BENCHMARK(BM_FrameworkCompilePairWarm)->Unit(benchmark::kMillisecond);

void BM_PipelineBuildFromFilesWarm(benchmark::State& state) {
    const HeadlessFramework framework;
    // The framework's progress lines would drown the results.
    const OutputCapture silenced;
    const KstGraphicsPipelineConfig config = scenePipelineConfig();
    for (auto _ : state) {
        // The configuration names files, so reading them is timed here together with the compile
        // and the driver's work. Destroying the pipeline in the pause keeps it out of the figure
        // and stops pipelines piling up over the iterations.
        const VkPipeline pipeline = kstCreateGraphicsPipeline(config);
        state.PauseTiming();
        kstDestroyGraphicsPipeline(pipeline);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PipelineBuildFromFilesWarm)->Unit(benchmark::kMillisecond);

void BM_BareGlslangCompilePairFirstInProcess(benchmark::State& state) {
    const HeadlessFramework framework;
    const std::string vertex = readFile(kVertexPath);
    const std::string fragment = readFile(kFragmentPath);
    for (auto _ : state) {
        // One drop serves the pair: the vertex shader always meets empty tables, while the
        // fragment shader may reuse what that first compile built.
        state.PauseTiming();
        dropCompilerSymbolTables();
        state.ResumeTiming();
        benchmark::DoNotOptimize(compileWithBareGlslang(vertex, GLSLANG_STAGE_VERTEX));
        benchmark::DoNotOptimize(compileWithBareGlslang(fragment, GLSLANG_STAGE_FRAGMENT));
    }
}
BENCHMARK(BM_BareGlslangCompilePairFirstInProcess)->Unit(benchmark::kMillisecond);

void BM_PipelineBuildFromFilesFirstInProcess(benchmark::State& state) {
    const HeadlessFramework framework;
    // The framework's progress lines would drown the results.
    const OutputCapture silenced;
    const KstGraphicsPipelineConfig config = scenePipelineConfig();
    for (auto _ : state) {
        // PauseTiming expects a running timer, so every pause is matched by a resume before the
        // iteration ends; the next iteration begins by pausing again.
        state.PauseTiming();
        dropCompilerSymbolTables();
        state.ResumeTiming();
        const VkPipeline pipeline = kstCreateGraphicsPipeline(config);
        state.PauseTiming();
        kstDestroyGraphicsPipeline(pipeline);
        state.ResumeTiming();
    }
}
// Set against the warm pipeline figure, this one shows what empty symbol tables add to a build.
BENCHMARK(BM_PipelineBuildFromFilesFirstInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
