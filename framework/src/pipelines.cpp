// Graphics pipelines compiled from GLSL at run time, with hot reload.
// The application always names a pipeline by the handle kstCreateGraphicsPipeline returned; after a hot
// reload the handle table maps it to the newest pipeline built for it, and the pipeline it replaced waits
// in the deferred queue until no submitted frame can still use it.
#include "framework_state.h"
#include "pipelines_internal.h"
#include "shader_compile_process.h"
#include "shader_compiler.h"

#include "core/file_reading.h"
#include "core/window_callback_errors.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The layouts built for one pipeline; a pipeline has exactly one descriptor set, set 0.
struct PipelineLayouts {
    vk::UniqueDescriptorSetLayout descriptorSetLayout;
    vk::UniquePipelineLayout pipelineLayout;
};

// What a hot reload needs to rebuild a pipeline the application created.
struct RegisteredPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;  // the handle the application holds
    bool shadersFromMemory = false;
    std::string vertexShader;    // path, or GLSL text when shadersFromMemory
    std::string fragmentShader;
    KstGraphicsPipelineConfig config;  // its shader pointers are aimed at the strings above before each build
};

// A reload whose compiles run in their own process: what each pipeline will be built from once they end.
struct ReloadedPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;  // the handle the application holds
    std::size_t vertexSource = 0;          // indices into sources
    std::size_t fragmentSource = 0;
};
struct PendingReload {
    std::vector<KstShaderSource> sources;  // each distinct text once, in the order the pipelines first use it
    std::vector<ReloadedPipeline> pipelines;
    std::unique_ptr<KstShaderCompileProcess> compiles;
};

struct HotReloadBinding {
    GLFWwindow* window = nullptr;
    int key = 0;
    int modifierBits = 0;
    GLFWkeyfun previousCallback = nullptr;
};

// All of the pipeline system's process-wide state. The tables hold raw handles; every pipeline built for
// the application is owned by builtPipelines until it is destroyed, the default pipeline by its own field.
struct PipelineSystemState {
    std::unordered_map<VkPipeline, vk::UniquePipeline> builtPipelines;
    std::unordered_map<VkPipeline, PipelineLayouts> layoutTable;
    std::vector<RegisteredPipeline> hotReloadRegistry;  // in creation order, which is the reload order
    std::unordered_map<VkPipeline, VkPipeline> handleTable;
    std::deque<KstDeferredPipeline> deferredQueue;  // ordered by frame number, since it only grows at the back
    vk::UniquePipeline defaultPipeline;
    HotReloadBinding hotReloadBinding;
    bool compilerProcessInitialized = false;
    // SPIR-V of every source compiled since start-up or the last reload: the pipeline tables build
    // each pair of shaders six times, and glslang is most of a pipeline's cost.
    std::map<std::pair<VkShaderStageFlagBits, std::string>, std::vector<std::uint32_t>> compiledSources;
    std::unique_ptr<PendingReload> pendingReload;  // a reload whose compiles have not been installed yet
    bool reloadRequestedAgain = false;             // asked for while one was pending: one more follows it
};

// Never destroyed, like the framework state: its owning handles must not be released at process exit.
PipelineSystemState& pipelineSystem = *new PipelineSystemState;

constexpr const char* kDefaultVertexShader =
    "#version 450\n"
    "layout(location = 0) in vec3 position;\n"
    "void main() {\n"
    "    gl_Position = vec4(position.x, -position.y, position.z, 1);\n"
    "}\n";
constexpr const char* kDefaultFragmentShader =
    "#version 450\n"
    "layout(location = 0) out vec4 color; \n"
    "void main() {  \n"
    "    color = vec4(1, 0, 0, 1); \n"
    "}\n";

KstGraphicsPipelineConfig defaultPipelineConfig() {
    KstGraphicsPipelineConfig config;
    config.vertexShaderPath = kDefaultVertexShader;
    config.fragmentShaderPath = kDefaultFragmentShader;
    config.vertexInputBuffers = {{0, 12, VK_VERTEX_INPUT_RATE_VERTEX}};
    config.inputAttributeDescriptions = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0}};
    config.polygonDrawMode = VK_POLYGON_MODE_FILL;
    config.triangleCullingMode = VK_CULL_MODE_NONE;
    config.enableAlphaBlending = false;
    return config;
}

std::vector<RegisteredPipeline>::iterator findRegisteredPipeline(VkPipeline pipeline) {
    auto& registry = pipelineSystem.hotReloadRegistry;
    return std::find_if(registry.begin(), registry.end(),
                        [pipeline](const RegisteredPipeline& entry) { return entry.pipeline == pipeline; });
}

// Pipelines the application never destroyed are forgotten, not destroyed: their device may be gone already.
void forgetBuiltPipelines() {
    for (auto& [handle, pipeline] : pipelineSystem.builtPipelines) {
        static_cast<void>(pipeline.release());
    }
    pipelineSystem.builtPipelines.clear();
}

KstShaderStage loadStage(const KstGraphicsPipelineConfig& config, bool shadersFromMemory,
                         VkShaderStageFlagBits stageBit) {
    const bool isVertex = stageBit == VK_SHADER_STAGE_VERTEX_BIT;
    const char* shader = isVertex ? config.vertexShaderPath : config.fragmentShaderPath;
    if (shadersFromMemory) {
        return kstCreateShaderStageFromSource(shader, isVertex ? "vertex shader from memory"
                                                               : "fragment shader from memory",
                                              stageBit);
    }
    return kstLoadShaderStageFromFile(shader, stageBit);
}

// Takes ownership of a handle made by a plain create call, whose error text names the plain call.
template <typename Handle>
vk::UniqueHandle<Handle, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE> ownedByDevice(Handle handle) {
    return vk::UniqueHandle<Handle, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(
        handle, vk::ObjectDestroy<vk::Device, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(kstState.device));
}

vk::PipelineColorBlendAttachmentState colorBlendAttachment(bool enableAlphaBlending) {
    vk::PipelineColorBlendAttachmentState attachment;
    attachment.colorWriteMask = vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                                vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA;
    if (enableAlphaBlending) {
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = vk::BlendFactor::eSrcAlpha;
        attachment.dstColorBlendFactor = vk::BlendFactor::eOneMinusSrcAlpha;
        attachment.colorBlendOp = vk::BlendOp::eAdd;
        attachment.srcAlphaBlendFactor = vk::BlendFactor::eSrcAlpha;
        attachment.dstAlphaBlendFactor = vk::BlendFactor::eOneMinusSrcAlpha;
        attachment.alphaBlendOp = vk::BlendOp::eAdd;
    }
    return attachment;
}

// Prints a report in the form of the compiler's for every resource the layout does not cover.
bool stageFitsLayout(const KstShaderStage& stage, VkShaderStageFlagBits stageBit,
                     const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    const std::vector<std::string> mismatches =
        kstFindDescriptorMismatches(stage.descriptorInterface, stageBit, bindings);
    if (mismatches.empty()) {
        return true;
    }
    std::cout << "\nERROR:   Shader does not fit its pipeline's descriptor layout[" << stage.name << "] of kind["
              << kstGlslangStageName(kstGlslangStageForShaderStage(stageBit)) << "]";
    for (const std::string& mismatch : mismatches) {
        std::cout << "\n         Mismatch[" << mismatch << "]";
    }
    std::cout << std::endl;
    return false;
}

// The pipeline of the two compiled stages with its layouts stored in the layout table, or an empty handle
// when a stage reads a resource the layout lacks.
vk::UniquePipeline buildPipelineFromStages(const KstGraphicsPipelineConfig& config, const KstShaderStage& vertexStage,
                                           const KstShaderStage& fragmentStage);

}  // namespace

// ---- Building ----------------------------------------------------------------------------------

std::string kstReadShaderFile(const char* path) {
    const FileContents contents = readFileContents(path, kTextFileRules);
    if (contents.notOpened) {
        KST_ERROR(std::string("Unable to load file[") + path + "].");
    }
    if (!contents.ok()) {
        KST_ERROR(std::string("Unable to load file[") + path + "]: " + contents.failure + ".");
    }
    KST_LOG(std::string("Loading shader file from path[") + path + "]...");
    return contents.bytes;
}

KstShaderStage kstLoadShaderStageFromFile(const char* path, VkShaderStageFlagBits stageBit) {
    return kstCreateShaderStageFromSource(kstReadShaderFile(path), path, stageBit);
}

KstShaderStage kstCreateShaderStageFromSource(const std::string& glslSource, const std::string& name,
                                              VkShaderStageFlagBits stageBit) {
    std::vector<std::uint32_t>& words = pipelineSystem.compiledSources[{stageBit, glslSource}];
    if (words.empty()) {
        words = kstCompileGlslToSpirv(glslSource, name, kstGlslangStageForShaderStage(stageBit));
    }
    KstShaderStage stage;
    stage.name = name;
    if (words.empty()) {
        return stage;
    }
    stage.descriptorInterface = kstReflectDescriptorInterface(words);
    const vk::ShaderModuleCreateInfo moduleInfo({}, words.size() * sizeof(std::uint32_t), words.data());
    stage.module = ownedByDevice(kstState.device.createShaderModule(moduleInfo));
    stage.createInfo = vk::PipelineShaderStageCreateInfo({}, static_cast<vk::ShaderStageFlagBits>(stageBit),
                                                         stage.module.get(), "main", nullptr);
    return stage;
}

vk::UniquePipeline kstBuildGraphicsPipeline(const KstGraphicsPipelineConfig& config, bool shadersFromMemory) {
    if (!shadersFromMemory) {
        kstRequireInitialized(kNotInitializedMessage);
    }
    const KstShaderStage vertexStage = loadStage(config, shadersFromMemory, VK_SHADER_STAGE_VERTEX_BIT);
    if (!vertexStage.module) {
        return {};
    }
    const KstShaderStage fragmentStage = loadStage(config, shadersFromMemory, VK_SHADER_STAGE_FRAGMENT_BIT);
    if (!fragmentStage.module) {
        return {};
    }
    return buildPipelineFromStages(config, vertexStage, fragmentStage);
}

namespace {
vk::UniquePipeline buildPipelineFromStages(const KstGraphicsPipelineConfig& config, const KstShaderStage& vertexStage,
                                           const KstShaderStage& fragmentStage) {
    if (!stageFitsLayout(vertexStage, VK_SHADER_STAGE_VERTEX_BIT, config.descriptorLayout) ||
        !stageFitsLayout(fragmentStage, VK_SHADER_STAGE_FRAGMENT_BIT, config.descriptorLayout)) {
        return {};
    }
    const std::array<vk::PipelineShaderStageCreateInfo, 2> stages = {vertexStage.createInfo,
                                                                     fragmentStage.createInfo};

    vk::PipelineVertexInputStateCreateInfo vertexInput;
    vertexInput.vertexBindingDescriptionCount = static_cast<std::uint32_t>(config.vertexInputBuffers.size());
    vertexInput.pVertexBindingDescriptions =
        reinterpret_cast<const vk::VertexInputBindingDescription*>(config.vertexInputBuffers.data());
    vertexInput.vertexAttributeDescriptionCount =
        static_cast<std::uint32_t>(config.inputAttributeDescriptions.size());
    vertexInput.pVertexAttributeDescriptions =
        reinterpret_cast<const vk::VertexInputAttributeDescription*>(config.inputAttributeDescriptions.data());

    const vk::PipelineInputAssemblyStateCreateInfo inputAssembly({}, vk::PrimitiveTopology::eTriangleList,
                                                                 VK_FALSE);

    // Viewport and scissor are set by each frame's recording, so a pipeline outlives a swapchain of a new size.
    const vk::PipelineViewportStateCreateInfo viewportState({}, 1, nullptr, 1, nullptr);
    const std::array<vk::DynamicState, 2> dynamicStates = {vk::DynamicState::eViewport, vk::DynamicState::eScissor};
    const vk::PipelineDynamicStateCreateInfo dynamicState({}, dynamicStates);

    const vk::PipelineRasterizationStateCreateInfo rasterization(
        {}, VK_FALSE, VK_FALSE, static_cast<vk::PolygonMode>(config.polygonDrawMode),
        static_cast<vk::CullModeFlags>(config.triangleCullingMode), vk::FrontFace::eCounterClockwise, VK_FALSE,
        0.0f, 0.0f, 0.0f, 1.0f);

    const vk::PipelineMultisampleStateCreateInfo multisample({}, vk::SampleCountFlagBits::e1, VK_FALSE, 0.0f,
                                                             nullptr, VK_FALSE, VK_FALSE);

    const vk::Bool32 depthOn = kstState.hasDepthAttachment ? VK_TRUE : VK_FALSE;
    const vk::PipelineDepthStencilStateCreateInfo depthStencil({}, depthOn, depthOn, vk::CompareOp::eLess,
                                                               VK_FALSE, VK_FALSE);

    const vk::PipelineColorBlendAttachmentState blendAttachment = colorBlendAttachment(config.enableAlphaBlending);
    const vk::PipelineColorBlendStateCreateInfo colorBlend({}, VK_FALSE, vk::LogicOp::eClear, 1, &blendAttachment,
                                                           {0.0f, 0.0f, 0.0f, 0.0f});

    vk::DescriptorSetLayoutCreateInfo setLayoutInfo;
    setLayoutInfo.bindingCount = static_cast<std::uint32_t>(config.descriptorLayout.size());
    setLayoutInfo.pBindings = reinterpret_cast<const vk::DescriptorSetLayoutBinding*>(config.descriptorLayout.data());
    PipelineLayouts layouts;
    layouts.descriptorSetLayout = kstState.device.createDescriptorSetLayoutUnique(setLayoutInfo);
    const vk::DescriptorSetLayout setLayout = layouts.descriptorSetLayout.get();
    layouts.pipelineLayout =
        kstState.device.createPipelineLayoutUnique(vk::PipelineLayoutCreateInfo({}, 1, &setLayout, 0, nullptr));

    const vk::GraphicsPipelineCreateInfo pipelineInfo(
        {}, stages, &vertexInput, &inputAssembly, nullptr, &viewportState, &rasterization, &multisample,
        &depthStencil, &colorBlend, &dynamicState, layouts.pipelineLayout.get(), kstState.renderPass.get(), 0, nullptr,
        -1);
    // The plain create call also accepts VK_PIPELINE_COMPILE_REQUIRED_EXT as success.
    const vk::ResultValue<vk::Pipeline> created = kstState.device.createGraphicsPipeline(nullptr, pipelineInfo);
    vk::UniquePipeline pipeline = ownedByDevice(created.value);

    pipelineSystem.layoutTable[static_cast<VkPipeline>(pipeline.get())] = std::move(layouts);
    return pipeline;
}
}  // namespace

VkPipeline kstCreateGraphicsPipeline(const KstGraphicsPipelineConfig& config, bool shadersFromMemory) {
    vk::UniquePipeline built = kstBuildGraphicsPipeline(config, shadersFromMemory);
    if (!built) {
        KST_ERROR(
            "Failed to create graphics pipeline. Check console output if there were any problems with shader "
            "compilation!");
    }
    const auto pipeline = static_cast<VkPipeline>(built.get());
    RegisteredPipeline entry;
    entry.pipeline = pipeline;
    entry.shadersFromMemory = shadersFromMemory;
    entry.vertexShader = config.vertexShaderPath;
    entry.fragmentShader = config.fragmentShaderPath;
    entry.config = config;
    pipelineSystem.hotReloadRegistry.push_back(std::move(entry));
    pipelineSystem.builtPipelines.emplace(pipeline, std::move(built));
    return pipeline;
}

// ---- Handle resolution and binding -------------------------------------------------------------

VkPipeline kstResolvePipelineHandle(VkPipeline pipeline) {
    const auto newest = pipelineSystem.handleTable.find(pipeline);
    return newest != pipelineSystem.handleTable.end() ? newest->second : pipeline;
}

void kstCmdBindPipeline(VkCommandBuffer commandBuffer, VkPipelineBindPoint bindPoint, VkPipeline pipeline) {
    vkCmdBindPipeline(commandBuffer, bindPoint, kstResolvePipelineHandle(pipeline));
}

VkPipelineLayout kstGetLayoutForPipeline(VkPipeline pipeline) {
    const auto layouts = pipelineSystem.layoutTable.find(kstResolvePipelineHandle(pipeline));
    if (layouts == pipelineSystem.layoutTable.end()) {
        KST_ERROR(
            "Couldn't find the VkPipeline passed to kstBindDescriptorSetToPipeline. Is it a valid handle and has "
            "it been created with kstCreateGraphicsPipeline(...)?");
    }
    return static_cast<VkPipelineLayout>(layouts->second.pipelineLayout.get());
}

void kstBindDescriptorSetToPipeline(VkDescriptorSet descriptorSet, VkPipeline pipeline) {
    // The command buffer comes first, so that recording outside a frame reports that before the lookup.
    const VkCommandBuffer commandBuffer = kstGetCurrentCommandBuffer();
    const VkPipelineLayout layout = kstGetLayoutForPipeline(pipeline);
    vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &descriptorSet, 0,
                            nullptr);
}

// ---- Destruction -------------------------------------------------------------------------------

void kstDestroyPipelineNow(VkPipeline pipeline) {
    std::erase_if(pipelineSystem.deferredQueue,
                  [pipeline](const KstDeferredPipeline& entry) { return entry.pipeline == pipeline; });
    std::erase_if(pipelineSystem.handleTable, [pipeline](const auto& entry) { return entry.second == pipeline; });
    if (pipelineSystem.builtPipelines.erase(pipeline) == 0) {
        // Not one of ours, but destroying the handle it was given is still the caller's request.
        kstState.device.destroyPipeline(pipeline);
    }
    // Nothing can bind the pipeline any more, so nothing records with its layouts either.
    pipelineSystem.layoutTable.erase(pipeline);
}

void kstDestroyGraphicsPipeline(VkPipeline pipeline) {
    kstRequireInitialized(kAlreadyDestroyedMessage);
    kstDestroyPipelineNow(kstResolvePipelineHandle(pipeline));
    const auto registered = findRegisteredPipeline(pipeline);
    if (registered != pipelineSystem.hotReloadRegistry.end()) {
        pipelineSystem.hotReloadRegistry.erase(registered);
    }
    pipelineSystem.handleTable.erase(pipeline);
}

void kstDestroyExpiredPipelines(std::int64_t frameCounter) {
    auto& queue = pipelineSystem.deferredQueue;
    while (!queue.empty() && queue.front().frameNumber < frameCounter) {
        kstDestroyPipelineNow(queue.front().pipeline);
    }
}

// ---- Hot reload --------------------------------------------------------------------------------

namespace {
// The index of the source with this stage and text, added when it is new, so that each text compiles once.
std::size_t distinctSource(std::vector<KstShaderSource>& sources, glslang_stage_t stage, std::string text,
                           const std::string& name) {
    const auto known = std::find_if(sources.begin(), sources.end(), [&](const KstShaderSource& source) {
        return source.stage == stage && source.text == text;
    });
    if (known != sources.end()) {
        return static_cast<std::size_t>(known - sources.begin());
    }
    sources.push_back({stage, std::move(text), name});
    return sources.size() - 1;
}

std::size_t reloadSource(std::vector<KstShaderSource>& sources, const RegisteredPipeline& entry,
                         VkShaderStageFlagBits stageBit) {
    const bool isVertex = stageBit == VK_SHADER_STAGE_VERTEX_BIT;
    const std::string& shader = isVertex ? entry.vertexShader : entry.fragmentShader;
    if (entry.shadersFromMemory) {
        return distinctSource(sources, kstGlslangStageForShaderStage(stageBit), shader,
                              isVertex ? "vertex shader from memory" : "fragment shader from memory");
    }
    return distinctSource(sources, kstGlslangStageForShaderStage(stageBit), kstReadShaderFile(shader.c_str()), shader);
}

VkShaderStageFlagBits stageBitOf(glslang_stage_t stage) {
    return stage == GLSLANG_STAGE_FRAGMENT ? VK_SHADER_STAGE_FRAGMENT_BIT : VK_SHADER_STAGE_VERTEX_BIT;
}

// Builds the pipelines of a reload whose compiles have ended and puts them in use.
void installReload(PendingReload& reload) {
    const std::vector<KstCompiledShader> compiled = reload.compiles->takeResults();
    auto& compiledSources = pipelineSystem.compiledSources;
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        std::cout << compiled[i].report << std::flush;
        if (!compiled[i].words.empty()) {
            const KstShaderSource& source = reload.sources[i];
            compiledSources[{stageBitOf(source.stage), source.text}] = compiled[i].words;
        }
    }
    // The pipelines replaced by the previous reload go before new ones are built, so that however many
    // reloads follow each other, one generation at most waits beside the one in use.
    if (!pipelineSystem.deferredQueue.empty()) {
        kstState.device.waitIdle();
        while (!pipelineSystem.deferredQueue.empty()) {
            kstDestroyPipelineNow(pipelineSystem.deferredQueue.front().pipeline);
        }
    }
    std::size_t rebuilt = 0;
    for (const ReloadedPipeline& reloaded : reload.pipelines) {
        const auto registered = findRegisteredPipeline(reloaded.pipeline);
        const KstShaderSource& vertex = reload.sources[reloaded.vertexSource];
        const KstShaderSource& fragment = reload.sources[reloaded.fragmentSource];
        if (registered == pipelineSystem.hotReloadRegistry.end() || compiled[reloaded.vertexSource].words.empty() ||
            compiled[reloaded.fragmentSource].words.empty()) {
            continue;  // destroyed meanwhile, or a shader failed to compile: the previous version stays
        }
        // Both texts are in compiledSources now, so making the stages compiles nothing.
        const KstShaderStage vertexStage =
            kstCreateShaderStageFromSource(vertex.text, vertex.name, VK_SHADER_STAGE_VERTEX_BIT);
        const KstShaderStage fragmentStage =
            kstCreateShaderStageFromSource(fragment.text, fragment.name, VK_SHADER_STAGE_FRAGMENT_BIT);
        vk::UniquePipeline fresh = buildPipelineFromStages(registered->config, vertexStage, fragmentStage);
        if (!fresh) {
            continue;
        }
        const auto freshHandle = static_cast<VkPipeline>(fresh.get());
        pipelineSystem.deferredQueue.push_back(
            {kstResolvePipelineHandle(reloaded.pipeline), kstState.frameCounter + 1});
        pipelineSystem.handleTable[reloaded.pipeline] = freshHandle;
        pipelineSystem.builtPipelines.emplace(freshHandle, std::move(fresh));
        ++rebuilt;
    }
    KST_LOG("Hot-reloaded " + std::to_string(rebuilt) + " of " + std::to_string(reload.pipelines.size()) +
            " graphics pipelines");
}
}  // namespace

void kstStartPipelineReload() {
    if (pipelineSystem.pendingReload) {
        pipelineSystem.reloadRequestedAgain = true;
        return;
    }
    auto& registry = pipelineSystem.hotReloadRegistry;
    KST_LOG("About to hot-reload " + std::to_string(registry.size()) + " known graphics pipelines...");
    pipelineSystem.compiledSources.clear();  // the files are read afresh; only what they hold now is kept
    auto reload = std::make_unique<PendingReload>();
    for (const RegisteredPipeline& entry : registry) {
        ReloadedPipeline reloaded;
        reloaded.pipeline = entry.pipeline;
        reloaded.vertexSource = reloadSource(reload->sources, entry, VK_SHADER_STAGE_VERTEX_BIT);
        reloaded.fragmentSource = reloadSource(reload->sources, entry, VK_SHADER_STAGE_FRAGMENT_BIT);
        reload->pipelines.push_back(reloaded);
    }
    reload->compiles = std::make_unique<KstShaderCompileProcess>(reload->sources);
    pipelineSystem.pendingReload = std::move(reload);
}

bool kstFinishPipelineReload() {
    if (!pipelineSystem.pendingReload || !pipelineSystem.pendingReload->compiles->poll()) {
        return false;
    }
    const std::unique_ptr<PendingReload> reload = std::move(pipelineSystem.pendingReload);
    installReload(*reload);
    if (std::exchange(pipelineSystem.reloadRequestedAgain, false)) {
        kstStartPipelineReload();
    }
    return true;
}

bool kstPipelineReloadPending() { return pipelineSystem.pendingReload != nullptr; }

void kstHotReloadPipelines() {
    kstStartPipelineReload();
    while (pipelineSystem.pendingReload) {
        pipelineSystem.pendingReload->compiles->wait();
        kstFinishPipelineReload();
    }
}

// Chained events carry the window the binding was made for.
void kstHotReloadKeyCallback([[maybe_unused]] GLFWwindow* window, int key, int scancode, int action,
                             int modifierBits) {
    runWindowCallback([&] {
        const HotReloadBinding& binding = pipelineSystem.hotReloadBinding;
        if (action == GLFW_RELEASE && key == binding.key && modifierBits == binding.modifierBits) {
            kstHotReloadPipelines();
        }
        if (binding.previousCallback != nullptr) {
            binding.previousCallback(binding.window, key, scancode, action, modifierBits);
        }
    });
}

void kstEnablePipelineHotReloading(GLFWwindow* window, int key, int modifierBits) {
    HotReloadBinding& binding = pipelineSystem.hotReloadBinding;
    binding.window = window;
    binding.key = key;
    binding.modifierBits = modifierBits;
    const GLFWkeyfun previous = glfwSetKeyCallback(window, kstHotReloadKeyCallback);
    // Enabling twice must not chain the reload callback to itself.
    if (previous != kstHotReloadKeyCallback) {
        binding.previousCallback = previous;
    }
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void kstInitializePipelineSystem() {
    pipelineSystem.pendingReload.reset();
    pipelineSystem.reloadRequestedAgain = false;
    forgetBuiltPipelines();
    pipelineSystem.hotReloadRegistry.clear();
    pipelineSystem.handleTable.clear();
    pipelineSystem.deferredQueue.clear();
    if (pipelineSystem.defaultPipeline) {
        static_cast<void>(pipelineSystem.defaultPipeline.release());
    }

    glslang_initialize_process();
    pipelineSystem.compilerProcessInitialized = true;
    pipelineSystem.defaultPipeline = kstBuildGraphicsPipeline(defaultPipelineConfig(), true);
}

void kstReleasePipelineLayouts() {
    pipelineSystem.layoutTable.clear();
}

void kstReleaseDefaultPipelineAndCompiler() {
    // A compile still running is ended, not waited for: it may take minutes.
    pipelineSystem.pendingReload.reset();
    pipelineSystem.reloadRequestedAgain = false;
    // The device is idle by now, so the superseded versions nobody can bind any more go as well.
    while (!pipelineSystem.deferredQueue.empty()) {
        kstDestroyPipelineNow(pipelineSystem.deferredQueue.front().pipeline);
    }
    pipelineSystem.defaultPipeline.reset();
    forgetBuiltPipelines();
    pipelineSystem.compiledSources.clear();
    if (pipelineSystem.compilerProcessInitialized) {
        glslang_finalize_process();
        pipelineSystem.compilerProcessInitialized = false;
    }
}

// ---- Read access for tests ---------------------------------------------------------------------

const std::deque<KstDeferredPipeline>& kstGetDeferredPipelines() {
    return pipelineSystem.deferredQueue;
}

std::size_t kstGetPipelineLayoutCount() {
    return pipelineSystem.layoutTable.size();
}

std::size_t kstGetCompiledShaderSourceCount() {
    return pipelineSystem.compiledSources.size();
}

VkPipeline kstGetDefaultPipeline() {
    return static_cast<VkPipeline>(pipelineSystem.defaultPipeline.get());
}
