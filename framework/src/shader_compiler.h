#pragma once
// GLSL to SPIR-V at run time through glslang's C interface: Vulkan 1.1 client, SPIR-V 1.3.
// Compiler reports go to standard output; a failed compile is an empty word vector, never an exception.
#include <glslang/Include/glslang_c_interface.h>
#include <vulkan/vulkan.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

// The glslang stage of the same kind as the Vulkan stage bit; the vertex bit and unknown bits give the vertex stage.
glslang_stage_t kstGlslangStageForShaderStage(VkShaderStageFlagBits stageBit);

// The stage's name as printed in compiler reports ("GLSLANG_STAGE_FRAGMENT"), or its decimal number.
std::string kstGlslangStageName(glslang_stage_t stage);

// The compiler input for the GLSL text of the stage: Vulkan 1.1 client, SPIR-V 1.3, default version 100, the
// default resource limits. It points into glslSource, which must outlive it.
glslang_input_t kstGlslangInput(const std::string& glslSource, glslang_stage_t stage);

// The messages the link step runs with.
inline constexpr int kKstGlslangLinkMessages = GLSLANG_MSG_SPV_RULES_BIT | GLSLANG_MSG_VULKAN_RULES_BIT;

// SPIR-V words for the GLSL text, or an empty vector after writing the failure report that names the shader
// to reports.
std::vector<std::uint32_t> kstCompileGlslToSpirv(const std::string& glslSource, const std::string& name,
                                                 glslang_stage_t stage, std::ostream& reports = std::cout);
