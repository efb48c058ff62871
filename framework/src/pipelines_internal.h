#pragma once
// The pipeline system's internals: what the lifecycle and the frame cycle call, the build steps behind
// kstCreateGraphicsPipeline, and read access to the hot-reload tables for tests.
// Owned by the pipeline system, which defines these functions in pipelines.cpp.
#include "kestrel.h"
#include "shader_interface.h"

#include <vulkan/vulkan.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// ---- Called by the lifecycle and the frame cycle -------------------------------------------------

// Initialises the GLSL compiler process and builds the default pipeline (a failed build leaves it null).
// Starts from empty hot-reload tables, so a framework initialised again does not see the previous one's.
void kstInitializePipelineSystem();

// Destroys every deferred pipeline whose frame number is below frameCounter, oldest first.
void kstDestroyExpiredPipelines(std::int64_t frameCounter);

// Destroys every pipeline layout and descriptor set layout of the layout table.
void kstReleasePipelineLayouts();

// Destroys the default pipeline and the superseded pipelines still queued, and finalises the GLSL
// compiler process; teardown also runs after an initialisation that failed before the compiler started,
// and tests initialise again afterwards.
void kstReleaseDefaultPipelineAndCompiler();

// ---- Building blocks of a pipeline ---------------------------------------------------------------

// One shader stage; a stage without module means its shader failed to compile.
struct KstShaderStage {
    vk::PipelineShaderStageCreateInfo createInfo;
    vk::UniqueShaderModule module;
    std::string name;                                     // as in compiler reports
    std::vector<KstShaderResource> descriptorInterface;  // what the stage reads, to check against the layout
};

// One superseded pipeline waiting until no submitted frame can use it.
struct KstDeferredPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::int64_t frameNumber = 0;  // destroyed at the first frame start whose counter is above it
    bool operator==(const KstDeferredPipeline&) const = default;
};

// A new pipeline with its layouts stored in the layout table, or an empty handle when a shader failed to
// compile; raises when the shaders come from files and the framework is not initialised.
vk::UniquePipeline kstBuildGraphicsPipeline(const KstGraphicsPipelineConfig& config, bool shadersFromMemory);

// The text of the shader file at path, after its progress line; raises "Unable to load file[...]." when it
// cannot be opened.
std::string kstReadShaderFile(const char* path);

// The stage compiled from the file at path; raises "Unable to load file[...]." when it cannot be opened.
KstShaderStage kstLoadShaderStageFromFile(const char* path, VkShaderStageFlagBits stageBit);

// The stage compiled from GLSL text; name identifies the shader in compiler reports.
KstShaderStage kstCreateShaderStageFromSource(const std::string& glslSource, const std::string& name,
                                              VkShaderStageFlagBits stageBit);

// The newest pipeline built for pipeline by hot reload, or pipeline itself.
VkPipeline kstResolvePipelineHandle(VkPipeline pipeline);

// Destroys pipeline at once and forgets it in the deferred queue and as a newest version in the handle table.
void kstDestroyPipelineNow(VkPipeline pipeline);

// The GLFW key callback installed by kstEnablePipelineHotReloading; chains the previously installed one.
void kstHotReloadKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifierBits);

// ---- Read access for tests -----------------------------------------------------------------------

// The deferred destruction queue, oldest first.
const std::deque<KstDeferredPipeline>& kstGetDeferredPipelines();

// The number of pipelines whose layouts the layout table holds.
std::size_t kstGetPipelineLayoutCount();

// The number of shader sources whose SPIR-V is kept for further pipelines.
std::size_t kstGetCompiledShaderSourceCount();

// The pipeline built at initialisation from the built-in shaders, or VK_NULL_HANDLE.
VkPipeline kstGetDefaultPipeline();
