/*
 * Turns GLSL text into SPIR-V words through glslang and reports failures as text. A compile builds
 * one input description, then preprocesses, parses, links and generates; each step works on what
 * the one before left in the shader and program handles, so the order is fixed, and a failure in
 * the first three ends the compile with a report and no words. The warm-up object runs the first
 * two steps on tiny shaders in a thread, with the same input settings as a real compile.
 */
#include "shader_compiler.h"

#include <glslang/Public/resource_limits_c.h>
#include <kestrel.h>

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace {

// One name per glslang stage, in glslang's order; the ray-tracing, task and mesh stages keep their NV names.
constexpr std::array<const char*, 14> kStageNames = {
    "GLSLANG_STAGE_VERTEX",     "GLSLANG_STAGE_TESSCONTROL", "GLSLANG_STAGE_TESSEVALUATION",
    "GLSLANG_STAGE_GEOMETRY",   "GLSLANG_STAGE_FRAGMENT",    "GLSLANG_STAGE_COMPUTE",
    "GLSLANG_STAGE_RAYGEN_NV",  "GLSLANG_STAGE_INTERSECT_NV", "GLSLANG_STAGE_ANYHIT_NV",
    "GLSLANG_STAGE_CLOSESTHIT_NV", "GLSLANG_STAGE_MISS_NV",  "GLSLANG_STAGE_CALLABLE_NV",
    "GLSLANG_STAGE_TASK_NV",    "GLSLANG_STAGE_MESH_NV",
};

struct ShaderDeleter {
    void operator()(glslang_shader_t* shader) const { glslang_shader_delete(shader); }
};
struct ProgramDeleter {
    void operator()(glslang_program_t* program) const { glslang_program_delete(program); }
};
using ShaderHandle = std::unique_ptr<glslang_shader_t, ShaderDeleter>;
using ProgramHandle = std::unique_ptr<glslang_program_t, ProgramDeleter>;

// The input description stores a pointer to these limits, so they must live on after the function
// that fills it has returned; a local copy there would dangle.
const glslang_resource_t& defaultResourceLimits() {
    // A function-local static is initialised once, even with several threads racing for it.
    static const glslang_resource_t limits = *glslang_default_resource();
    return limits;
}

// Inserting a null character pointer into a stream is undefined, so a log that is absent prints as
// empty brackets.
const char* textOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

void printFailureReport(std::ostream& reports, const char* title, const std::string& name, glslang_stage_t stage,
                        glslang_shader_t* shader) {
    reports << title << name << "] of kind[" << kstGlslangStageName(stage) << "]"
              << "\n         Log[" << textOrEmpty(glslang_shader_get_info_log(shader)) << "]"
              << "\n         Debug-Log[" << textOrEmpty(glslang_shader_get_info_debug_log(shader)) << "]"
              << std::endl;
}

}  // namespace

glslang_stage_t kstGlslangStageForShaderStage(VkShaderStageFlagBits stageBit) {
    switch (stageBit) {
        case VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT: return GLSLANG_STAGE_TESSCONTROL;
        case VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT: return GLSLANG_STAGE_TESSEVALUATION;
        case VK_SHADER_STAGE_GEOMETRY_BIT: return GLSLANG_STAGE_GEOMETRY;
        case VK_SHADER_STAGE_FRAGMENT_BIT: return GLSLANG_STAGE_FRAGMENT;
        case VK_SHADER_STAGE_COMPUTE_BIT: return GLSLANG_STAGE_COMPUTE;
        case VK_SHADER_STAGE_TASK_BIT_EXT: return GLSLANG_STAGE_TASK;
        case VK_SHADER_STAGE_MESH_BIT_EXT: return GLSLANG_STAGE_MESH;
        case VK_SHADER_STAGE_RAYGEN_BIT_KHR: return GLSLANG_STAGE_RAYGEN;
        case VK_SHADER_STAGE_ANY_HIT_BIT_KHR: return GLSLANG_STAGE_ANYHIT;
        case VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR: return GLSLANG_STAGE_CLOSESTHIT;
        case VK_SHADER_STAGE_MISS_BIT_KHR: return GLSLANG_STAGE_MISS;
        case VK_SHADER_STAGE_INTERSECTION_BIT_KHR: return GLSLANG_STAGE_INTERSECT;
        case VK_SHADER_STAGE_CALLABLE_BIT_KHR: return GLSLANG_STAGE_CALLABLE;
        default: return GLSLANG_STAGE_VERTEX;
    }
}

std::string kstGlslangStageName(glslang_stage_t stage) {
    const auto index = static_cast<int>(stage);
    // Stage 4 gives GLSLANG_STAGE_FRAGMENT, while 14, one past the table, comes back as "14". The
    // index is signed so that the lower bound also catches a negative value.
    if (index >= 0 && index < static_cast<int>(kStageNames.size())) {
        return kStageNames[static_cast<std::size_t>(index)];
    }
    return std::to_string(index);
}

glslang_input_t kstGlslangInput(const std::string& glslSource, glslang_stage_t stage) {
    return {
        .language = GLSLANG_SOURCE_GLSL,
        .stage = stage,
        .client = GLSLANG_CLIENT_VULKAN,
        .client_version = GLSLANG_TARGET_VULKAN_1_1,
        .target_language = GLSLANG_TARGET_SPV,
        .target_language_version = GLSLANG_TARGET_SPV_1_3,
        .code = glslSource.c_str(),
        .default_version = 100,
        .default_profile = GLSLANG_NO_PROFILE,
        .force_default_version_and_profile = false,
        .forward_compatible = false,
        .messages = GLSLANG_MSG_DEFAULT_BIT,
        .resource = &defaultResourceLimits(),
    };
}

std::vector<std::uint32_t> kstCompileGlslToSpirv(const std::string& glslSource, const std::string& name,
                                                 glslang_stage_t stage, std::ostream& reports) {
    const glslang_input_t input = kstGlslangInput(glslSource, stage);

    // Owned handles release the shader and program on the failure paths as well as on success.
    const ShaderHandle shader(glslang_shader_create(&input));
    if (!glslang_shader_preprocess(shader.get(), &input)) {
        printFailureReport(reports, "\nERROR:   Failed to preprocess shader[", name, stage, shader.get());
        return {};
    }
    // Parsing reads the text that preprocessing stored in the shader handle, so it depends on the
    // step above having succeeded.
    if (!glslang_shader_parse(shader.get(), &input)) {
        printFailureReport(reports, "\nERROR:   Failed to parse shader[", name, stage, shader.get());
        return {};
    }

    // Declared after the shader so that it is destroyed first: the program keeps a pointer to the
    // shader added to it.
    const ProgramHandle program(glslang_program_create());
    glslang_program_add_shader(program.get(), shader.get());
    if (!glslang_program_link(program.get(), kKstGlslangLinkMessages)) {
        printFailureReport(reports, "\nERROR:   Failed to link shader[", name, stage, shader.get());
        return {};
    }

    glslang_program_SPIRV_generate(program.get(), stage);
    const char* messages = glslang_program_SPIRV_get_messages(program.get());
    // Messages from generation do not fail the compile: they are written to the reports and the
    // words are still returned.
    if (messages != nullptr && messages[0] != '\0') {
        reports << messages << "\nINFO:    Got messages for shader[" << name << " of kind["
                  << kstGlslangStageName(stage) << "]"
                  << "\n         Message[" << messages << "]" << std::endl;
    }

    // The word array belongs to the program handle and goes away with it at the return, so it is
    // copied into the vector. The size counts 32-bit words, not bytes.
    const unsigned int* words = glslang_program_SPIRV_get_ptr(program.get());
    return std::vector<std::uint32_t>(words, words + glslang_program_SPIRV_get_size(program.get()));
}

KstShaderCompilerWarmUp::KstShaderCompilerWarmUp() {
    // The process-wide set-up stays on the calling thread; the reference it holds keeps the tables until the
    // destructor, by which time kstInitFramework holds its own.
    glslang_initialize_process();
    try {
        thread_ = std::thread([] {
            // The game's shaders and the default pipeline's are version 450; the tables are kept per version.
            const std::string emptyShader = "#version 450\nvoid main() {}\n";
            for (const glslang_stage_t stage : {GLSLANG_STAGE_VERTEX, GLSLANG_STAGE_FRAGMENT}) {
                const glslang_input_t input = kstGlslangInput(emptyShader, stage);
                const ShaderHandle shader(glslang_shader_create(&input));
                // Only the side effect counts, the tables built while parsing, so the result is
                // dropped and nothing is linked. Parsing is skipped when preprocessing fails.
                static_cast<void>(glslang_shader_preprocess(shader.get(), &input) &&
                                  glslang_shader_parse(shader.get(), &input));
            }
        });
    } catch (const std::system_error&) {
        // Without a thread the first compile builds the tables itself, as it always could.
    }
}

KstShaderCompilerWarmUp::~KstShaderCompilerWarmUp() {
    // When the thread could not be started, thread_ is empty, and joining it would throw.
    if (thread_.joinable()) {
        thread_.join();
    }
    // Releases the reference taken in the constructor, after the join because the thread may be
    // using the tables until then.
    glslang_finalize_process();
}
