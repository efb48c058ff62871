/*
 * Compiles each pair of GLSL vertex and fragment shaders with glslang and checks the interface
 * they expose to the program: input locations, uniform block sizes, bindings and member offsets,
 * and the texture binding. One helper reads a single file, parses it, links it on its own, turns
 * it into SPIR-V and copies glslang's reflection into maps keyed by name. The parameterised test
 * runs that helper for both stages, stops if either failed, and then compares the maps with fixed
 * numbers.
 */
#include "asset_files.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Compiled as the framework compiles at run time: Vulkan 1.1, SPIR-V 1.3, default version 100, the default limits.
struct CompiledShader {
    // Stays false on a parse or link failure; log then holds glslang's message and the maps are
    // empty.
    bool ok = false;
    std::string log;
    std::vector<uint32_t> spirv;
    std::map<std::string, int> blockSizes;
    std::map<std::string, int> blockBindings;
    // Byte offsets from the start of the block, keyed as "Block.member".
    std::map<std::string, int> memberOffsets;
    std::map<std::string, int> samplerBindings;
    std::map<std::string, int> inputLocations;
};

CompiledShader compile(const std::string& relativePath, EShLanguage stage) {
    // A static local, so glslang is initialised once per process, before the first shader object
    // is made.
    static const bool initialised = glslang::InitializeProcess();
    (void)initialised;
    const std::vector<uint8_t> bytes = readAssetBytes(relativePath);
    const std::string source(bytes.begin(), bytes.end());
    // No lengths are passed below, so glslang reads up to the terminating zero that c_str()
    // supplies.
    const char* text = source.c_str();
    const char* name = relativePath.c_str();

    CompiledShader result;
    auto shader = std::make_unique<glslang::TShader>(stage);
    shader->setStringsWithLengthsAndNames(&text, nullptr, &name, 1);
    shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientVulkan, 100);
    shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
    shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
    if (!shader->parse(GetDefaultResources(), 100, false, messages)) {
        result.log = shader->getInfoLog();
        return result;
    }
    // Declared after the shader so that it is destroyed first: the program keeps a raw pointer to
    // the shader added to it.
    glslang::TProgram program;
    program.addShader(shader.get());
    // Reflection needs a linked program, so the order matters. Each stage is linked alone, so a
    // mismatch between the two stages shows only in the test's comparisons.
    if (!program.link(messages) || !program.buildReflection(EShReflectionSeparateBuffers)) {
        result.log = program.getInfoLog();
        return result;
    }
    glslang::GlslangToSpv(*program.getIntermediate(stage), result.spirv);
    for (int i = 0; i < program.getNumUniformBlocks(); ++i) {
        const auto& block = program.getUniformBlock(i);
        result.blockSizes[block.name] = block.size;
        result.blockBindings[block.name] = block.getBinding();
    }
    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const auto& uniform = program.getUniform(i);
        // Samplers live outside the blocks and have a binding but no useful offset; block members
        // are the reverse.
        if (uniform.getType()->getBasicType() == glslang::EbtSampler) {
            result.samplerBindings[uniform.name] = uniform.getBinding();
        } else {
            result.memberOffsets[uniform.name] = uniform.offset;
        }
    }
    for (int i = 0; i < program.getNumPipeInputs(); ++i) {
        const auto& input = program.getPipeInput(i);
        result.inputLocations[input.name] = static_cast<int>(input.getType()->getQualifier().layoutLocation);
    }
    result.ok = !result.spirv.empty();
    return result;
}

struct ShaderPair {
    const char* vertexPath;
    const char* fragmentPath;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShaderPair.
void PrintTo(const ShaderPair& pair, std::ostream* out) { *out << pair.vertexPath << " and " << pair.fragmentPath; }

class ShaderPairFile : public testing::TestWithParam<ShaderPair> {};

TEST_P(ShaderPairFile, CompilesForVulkanWithTheFixedInterface) {
    const CompiledShader vertex = compile(GetParam().vertexPath, EShLangVertex);
    const CompiledShader fragment = compile(GetParam().fragmentPath, EShLangFragment);
    // A failed stage has empty maps, on which the at() calls below would throw, so the test ends
    // here with the compiler's log.
    ASSERT_TRUE(vertex.ok) << vertex.log;
    ASSERT_TRUE(fragment.ok) << fragment.log;

    EXPECT_EQ(vertex.inputLocations.at("inPosition"), 0);
    EXPECT_EQ(vertex.inputLocations.at("inNormal"), 1);
    EXPECT_EQ(vertex.inputLocations.at("inTexCoord"), 2);

    // The game copies 260 bytes laid out exactly so; every stage must read the same offsets.
    const std::map<std::string, int> objectOffsets = {
        {"ObjectUniforms.color", 0},           {"ObjectUniforms.modelMatrix", 16},
        {"ObjectUniforms.normalMatrix", 80},   {"ObjectUniforms.viewProjectionMatrix", 144},
        {"ObjectUniforms.cameraPosition", 208}, {"ObjectUniforms.materialCoefficients", 224},
        {"ObjectUniforms.switches", 240},      {"ObjectUniforms.elapsedMilliseconds", 256},
    };
    for (const CompiledShader* stage : {&vertex, &fragment}) {
        // The last member starts at 256 and takes 4 bytes, which gives 260 with no rounding up to
        // 16.
        EXPECT_EQ(stage->blockSizes.at("ObjectUniforms"), 260);
        EXPECT_EQ(stage->blockBindings.at("ObjectUniforms"), 0);
        for (const auto& [member, offset] : objectOffsets) {
            // Reflection lists only the members a stage uses, so an absent one is skipped rather
            // than failed.
            if (stage->memberOffsets.count(member) != 0) {
                EXPECT_EQ(stage->memberOffsets.at(member), offset) << member;
            }
        }
    }
    EXPECT_EQ(fragment.blockSizes.at("DirectionalLightUniforms"), 32);
    EXPECT_EQ(fragment.blockBindings.at("DirectionalLightUniforms"), 1);
    EXPECT_EQ(fragment.memberOffsets.at("DirectionalLightUniforms.direction"), 16);
    EXPECT_EQ(fragment.blockSizes.at("PointLightUniforms"), 48);
    EXPECT_EQ(fragment.blockBindings.at("PointLightUniforms"), 2);
    EXPECT_EQ(fragment.memberOffsets.at("PointLightUniforms.attenuation"), 32);
    EXPECT_EQ(fragment.samplerBindings.at("objectTexture"), 3);
}

INSTANTIATE_TEST_SUITE_P(BothPairs, ShaderPairFile,
                         testing::Values(ShaderPair{"assets/shaders/texture.vert", "assets/shaders/texture.frag"},
                                         ShaderPair{"assets/shaders/powerup.vert", "assets/shaders/powerup.frag"}),
                         [](const testing::TestParamInfo<ShaderPair>& testCase) {
                             // Test names may not contain slashes or dots, so
                             // "assets/shaders/texture.vert" becomes "texture". The stems must
                             // differ between pairs.
                             return std::filesystem::path(testCase.param.vertexPath).stem().string();
                         });

}  // namespace
