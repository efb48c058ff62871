/*
 * Compares the member offsets of the C++ uniform struct with those glslang computes from the
 * shader sources, and checks the values of the default lights. Both shader pairs are parsed and
 * linked when the test runs, so a change on either side that moves a member shows up without
 * drawing anything.
 */
#include "scene/object_uniforms.h"

#include "support/text_files.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

namespace {
std::string readShader(const std::string& name) {
    return readFile(std::string(FENNICK_SOURCE_DIR) + "/assets/shaders/" + name);
}

// Member offsets of every uniform block, keyed by member name, as glslang lays the shaders' blocks out.
std::map<std::string, int> reflectUniformOffsets(const std::string& vertexShader, const std::string& fragmentShader) {
    // Sets up glslang's process-wide state; the inner scope destroys the shaders and the program
    // before FinalizeProcess releases it. The map holds plain copies and outlives both.
    glslang::InitializeProcess();
    std::map<std::string, int> offsets;
    {
        const std::string vertexSource = readShader(vertexShader);
        const std::string fragmentSource = readShader(fragmentShader);
        // setStrings keeps the addresses it is given, so the strings and these pointers must live
        // until parsing is done.
        const char* vertexText = vertexSource.c_str();
        const char* fragmentText = fragmentSource.c_str();
        glslang::TShader vertex(EShLangVertex);
        glslang::TShader fragment(EShLangFragment);
        vertex.setStrings(&vertexText, 1);
        fragment.setStrings(&fragmentText, 1);
        for (glslang::TShader* shader : {&vertex, &fragment}) {
            shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
            shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
            const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
            // The 100 is the default version, which applies to a source without a #version line of
            // its own.
            EXPECT_TRUE(shader->parse(GetDefaultResources(), 100, false, messages)) << shader->getInfoLog();
        }
        // Declared after the shaders it refers to, so it is destroyed before them.
        glslang::TProgram program;
        program.addShader(&vertex);
        program.addShader(&fragment);
        EXPECT_TRUE(program.link(EShMsgDefault)) << program.getInfoLog();
        // Lists block members even if no shader code reads them.
        program.buildReflection(EShReflectionAllBlockVariables);
        for (int i = 0; i < program.getNumUniformVariables(); ++i) {
            const glslang::TObjectReflection& uniform = program.getUniform(i);
            const std::string name = uniform.name;
            // Cuts a qualified name such as Block.member down to member. Without a dot, rfind
            // gives npos and npos + 1 wraps to 0, which keeps the whole name. A name met twice
            // keeps the later offset.
            offsets[name.substr(name.rfind('.') + 1)] = uniform.offset;
        }
    }
    glslang::FinalizeProcess();
    return offsets;
}

struct ExpectedMember {
    const char* name;
    std::size_t offset;
};

// The C++ block must match byte for byte what the shaders read, or every object draws with garbage.
TEST(ObjectUniforms, LayoutMatchesTheShadersBlocks) {
    const ExpectedMember members[] = {
        {"modelMatrix", offsetof(ObjectUniforms, modelMatrix)},
        {"normalMatrix", offsetof(ObjectUniforms, normalMatrix)},
        {"viewProjectionMatrix", offsetof(ObjectUniforms, viewProjectionMatrix)},
        {"cameraPosition", offsetof(ObjectUniforms, cameraPosition)},
        {"materialCoefficients", offsetof(ObjectUniforms, materialCoefficients)},
        {"switches", offsetof(ObjectUniforms, switches)},
        {"elapsedMilliseconds", offsetof(ObjectUniforms, elapsedMilliseconds)},
    };
    for (const auto& [vertex, fragment] : {std::pair{"texture.vert", "texture.frag"}, std::pair{"powerup.vert", "powerup.frag"}}) {
        const std::map<std::string, int> offsets = reflectUniformOffsets(vertex, fragment);
        for (const ExpectedMember& member : members) {
            const auto found = offsets.find(member.name);
            if (found == offsets.end()) {
                continue;  // a shader pair may leave a member unused; the used ones must line up
            }
            // A negative offset would become a huge unsigned value here and fail the comparison.
            EXPECT_EQ(static_cast<std::size_t>(found->second), member.offset) << vertex << ": " << member.name;
        }
        // Keeps the skipping above from hiding an empty reflection: with no names found, the loop
        // would compare nothing and pass.
        ASSERT_TRUE(offsets.count("modelMatrix")) << vertex << " reads no model matrix";
    }
}

TEST(LightUniforms, DirectionalLightIsTheNormalisedDirection) {
    const DirectionalLightUniforms light = makeDirectionalLight();
    // The components stand in the ratio 5 : 10 : 3, and their squares, 0.187 + 0.746 + 0.067, add
    // up to 1.
    EXPECT_NEAR(light.direction.x, -0.4319f, 1e-4f);
    EXPECT_NEAR(light.direction.y, -0.8639f, 1e-4f);
    EXPECT_NEAR(light.direction.z, -0.2592f, 1e-4f);
    EXPECT_EQ(light.direction.w, 0.0f);
    EXPECT_EQ(makePointLight().attenuation, glm::vec4(1.0f, 0.4f, 0.1f, 0.0f));
}
}  // namespace
