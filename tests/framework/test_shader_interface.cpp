/*
 * Checks the two halves of matching a shader against a descriptor layout: reading the resources a
 * SPIR-V module uses, and comparing such resources with layout bindings. The reflection tests
 * build small GLSL shaders, compile them and compare the resulting resource list, or pass
 * hand-written words where the module must be malformed. The mismatch tests skip compiling and
 * pair one made-up resource with a fixed set of bindings, expecting either no message or one exact
 * text.
 */
#include "shader_compiler.h"
#include "shader_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using testing::ElementsAre;
using testing::IsEmpty;

class ShaderInterface : public testing::Test {
protected:
    // Only this fixture compiles GLSL, so only it needs the glslang process; the other suites here
    // work on literal words or resources.
    static void SetUpTestSuite() { glslang_initialize_process(); }
    static void TearDownTestSuite() { glslang_finalize_process(); }

    // Wraps the given declarations and main body in a complete shader, compiles it and returns the
    // reflected resources. It knows two shapes, fragment and vertex: any stage other than fragment
    // gets the gl_Position form.
    static std::vector<KstShaderResource> interfaceOf(const std::string& declarations, const std::string& body,
                                                      glslang_stage_t stage = GLSLANG_STAGE_FRAGMENT) {
        const std::string output = stage == GLSLANG_STAGE_FRAGMENT ? "layout(location = 0) out vec4 color;\n" : "";
        const std::string target = stage == GLSLANG_STAGE_FRAGMENT ? "color" : "gl_Position";
        // The version line has to come first. The output is written before the body runs, so an
        // empty body still makes a complete shader, and a body may simply assign the output again.
        const std::string source = "#version 450\n" + declarations + output + "void main() {\n    " + target +
                                   " = vec4(0.0);\n" + body + "\n}\n";
        const std::vector<std::uint32_t> words = kstCompileGlslToSpirv(source, "test shader", stage);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed compile
        // goes on with no words and reflects to an empty list. This expectation is what keeps a
        // test that wants an empty list from passing on a broken shader.
        EXPECT_FALSE(words.empty()) << source;
        return kstReflectDescriptorInterface(words);
    }
};

// The trailing false is the pushConstant flag; a push-constant resource has to be spelled out in
// full.
KstShaderResource resource(std::uint32_t set, std::uint32_t binding, VkDescriptorType type, std::uint32_t count = 1) {
    return {set, binding, type, count, false};
}

TEST_F(ShaderInterface, UsedBlocksSamplersImagesAndBuffersAreReportedWithSetBindingAndType) {
    const auto resources = interfaceOf(
        "layout(set = 0, binding = 1) uniform Block { vec4 v; } block;\n"
        "layout(set = 0, binding = 3) uniform sampler2D pictures[4];\n"
        "layout(set = 2, binding = 0) buffer Storage { vec4 values[]; } storage;\n"
        "layout(set = 0, binding = 5, rgba8) uniform readonly image2D picture;\n",
        "color = block.v + texture(pictures[1], vec2(0.5)) + storage.values[0] + imageLoad(picture, ivec2(0));");
    // ElementsAre also checks order: set 2, binding 0 stands before set 0, binding 5, as in the
    // source, so the list is not sorted by set and binding. The sampler array counts as 4
    // descriptors although the body reads only pictures[1].
    EXPECT_THAT(resources, ElementsAre(resource(0, 1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER),
                                       resource(0, 3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 4),
                                       resource(2, 0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER),
                                       resource(0, 5, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE)));
}

// Vulkan only asks the layout to cover what a stage uses, so a declaration alone must not refuse a pipeline.
TEST_F(ShaderInterface, DeclaredButUnusedResourcesAreLeftOut) {
    const auto resources = interfaceOf("layout(set = 0, binding = 7) uniform Unused { vec4 v; } unused;\n"
                                       "layout(set = 0, binding = 8) uniform sampler2D unusedPicture;\n",
                                       "");
    EXPECT_THAT(resources, IsEmpty());
}

TEST_F(ShaderInterface, ASamplerHandedToAFunctionCountsAsUsed) {
    // main names the picture only as a call argument, and the texture read goes through the
    // parameter s, so looking for direct reads of the variable alone would miss it.
    const auto resources = interfaceOf("layout(set = 0, binding = 2) uniform sampler2D picture;\n"
                                       "vec4 look(sampler2D s) { return texture(s, vec2(0.5)); }\n",
                                       "color = look(picture);");
    EXPECT_THAT(resources, ElementsAre(resource(0, 2, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)));
}

TEST_F(ShaderInterface, APushConstantBlockIsReported) {
    const auto resources = interfaceOf("layout(push_constant) uniform Constants { vec4 v; } constants;\n",
                                       "gl_Position = constants.v;", GLSLANG_STAGE_VERTEX);
    // Guards the index below. Set and binding go unchecked, since a push-constant block is
    // declared with neither.
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_TRUE(resources[0].pushConstant);
}

TEST(ShaderInterfaceWords, TruncatedOrEmptyWordsGiveNoResourcesAndNoCrash) {
    EXPECT_THAT(kstReflectDescriptorInterface({}), IsEmpty());
    // Five header words, then an instruction with opcode 59 (OpVariable) that claims 9 words while
    // only 2 are there. Its end would be at word 14 of a 7-word module, so the claimed length must
    // be checked against the words left.
    EXPECT_THAT(kstReflectDescriptorInterface({0x07230203, 0x00010300, 0, 100, 0, (9u << 16) | 59u, 1}), IsEmpty());
}

// A uniform variable whose type is an array of itself, used by a load: read, but no endless walk.
TEST(ShaderInterfaceWords, AnArrayTypeThatContainsItselfEndsTheWalk) {
    // After the five header words, each instruction starts with its word count in the high 16 bits
    // and its opcode in the low 16. Type %5 names itself as its element type, so following element
    // types from the variable's pointer %7 never reaches a non-array type.
    const std::vector<std::uint32_t> words = {
        0x07230203, 0x00010300, 0, 100, 0,
        (4u << 16) | 28u, 5, 5, 6,     // %5 = OpTypeArray %5 %6
        (4u << 16) | 32u, 7, 2, 5,     // %7 = OpTypePointer Uniform %5
        (4u << 16) | 59u, 7, 8, 2,     // %8 = OpVariable %7 Uniform
        (5u << 16) | 54u, 1, 2, 0, 3,  // OpFunction
        (4u << 16) | 61u, 5, 9, 8,     // %9 = OpLoad %5 %8
        (1u << 16) | 56u,              // OpFunctionEnd
    };
    // The module has no decorations and never defines the array length %6, so the expected
    // resource has set 0, binding 0 and a count of 1.
    EXPECT_THAT(kstReflectDescriptorInterface(words), ElementsAre(resource(0, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER)));
}

struct MismatchCase {
    // Serves as both the printed value and the test name's suffix, so it must be unique and free
    // of spaces and punctuation.
    const char* name;
    KstShaderResource resource;
    VkShaderStageFlagBits stage;
    std::string mismatch;  // empty when the layout covers the resource
};

void PrintTo(const MismatchCase& mismatchCase, std::ostream* out) { *out << mismatchCase.name; }

// The game's object layout: three uniform blocks for both stages, the picture for the fragment stage.
const std::vector<VkDescriptorSetLayoutBinding> kObjectBindings = {
    {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    {1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    {3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
};

class DescriptorMismatch : public testing::TestWithParam<MismatchCase> {};

TEST_P(DescriptorMismatch, IsFoundExactlyWhenTheLayoutDoesNotCoverTheResource) {
    const MismatchCase& c = GetParam();
    // One resource goes in, and ElementsAre with one text accepts exactly one message, so a case
    // that broke two rules and got a message for each would fail.
    const std::vector<std::string> found = kstFindDescriptorMismatches({c.resource}, c.stage, kObjectBindings);
    if (c.mismatch.empty()) {
        EXPECT_THAT(found, IsEmpty());
    } else {
        EXPECT_THAT(found, ElementsAre(c.mismatch));
    }
}

// Each failing row breaks a single rule and fits the bindings otherwise. On binding 3, which
// declares 2 descriptors for the fragment stage, reading 2 passes and reading 4 is reported;
// reading 1 from the vertex stage is reported for visibility alone. The push-constant row would
// fit binding 0 if its flag were false, so the flag must be what decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptorMismatch,
    testing::Values(
        MismatchCase{"DeclaredBlock", resource(0, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER), VK_SHADER_STAGE_VERTEX_BIT, ""},
        MismatchCase{"DynamicBindingServesABlock", resource(0, 1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER),
                     VK_SHADER_STAGE_FRAGMENT_BIT, ""},
        MismatchCase{"CombinedBindingServesASampledImage", resource(0, 3, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 2),
                     VK_SHADER_STAGE_FRAGMENT_BIT, ""},
        MismatchCase{"UndeclaredBinding", resource(0, 7, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER),
                     VK_SHADER_STAGE_FRAGMENT_BIT,
                     "set 0, binding 7: the shader reads a UniformBuffer the descriptor layout does not declare"},
        MismatchCase{"OtherSet", resource(1, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER), VK_SHADER_STAGE_VERTEX_BIT,
                     "set 1, binding 0: the pipeline has descriptor set 0 only"},
        MismatchCase{"OtherType", resource(0, 3, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER), VK_SHADER_STAGE_FRAGMENT_BIT,
                     "set 0, binding 3: the shader reads a UniformBuffer, the descriptor layout declares a "
                     "CombinedImageSampler"},
        MismatchCase{"TooFewDescriptors", resource(0, 3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 4),
                     VK_SHADER_STAGE_FRAGMENT_BIT,
                     "set 0, binding 3: the shader reads 4 descriptors, the descriptor layout declares 2"},
        MismatchCase{"NotVisibleToTheStage", resource(0, 3, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER),
                     VK_SHADER_STAGE_VERTEX_BIT,
                     "set 0, binding 3: the descriptor layout does not make it visible to this stage"},
        MismatchCase{"PushConstants", KstShaderResource{0, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, true},
                     VK_SHADER_STAGE_VERTEX_BIT, "a push-constant block, for which the pipeline layout has no range"}),
    [](const testing::TestParamInfo<MismatchCase>& testCase) { return std::string(testCase.param.name); });
}  // namespace
