/*
 * Checks the GLSL-to-SPIR-V compile call by the words it returns and the text it prints: a good
 * shader gives a SPIR-V 1.3 module in silence, a broken one gives an empty vector and a report.
 * The fixtures bracket their compiles with glslang's process initialize and finalize, while the
 * warm-up test makes those calls by hand because their timing is what it tests. The stage tests
 * are table lookups, from glslang stage to name and from Vulkan stage bit to glslang stage, and
 * run without an initialized process.
 */
#include "shader_compiler.h"

#include "support/output_capture.h"

#include <kestrel.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

constexpr std::uint32_t kSpirvMagic = 0x07230203;
// SPIR-V keeps the major version in bits 16 to 23 and the minor in bits 8 to 15, so 0x00010300
// reads as 1.3.
constexpr std::uint32_t kSpirvVersion13 = 0x00010300;

constexpr const char* kVertexShader =
    "#version 450\n"
    "layout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";

// The compiler's symbol tables live between these calls, as they do between framework start and teardown.
class ShaderCompiler : public testing::Test {
protected:
    // gtest runs this pair once per test suite, not per test; ShaderCompilerFailure inherits it
    // and, as a suite of its own, gets its own pair.
    static void SetUpTestSuite() { glslang_initialize_process(); }
    static void TearDownTestSuite() { glslang_finalize_process(); }
};

TEST_F(ShaderCompiler, ValidShaderBecomesSpirvOneDotThree) {
    OutputCapture capture;
    const std::vector<std::uint32_t> words = kstCompileGlslToSpirv(kVertexShader, "plain", GLSLANG_STAGE_VERTEX);
    EXPECT_EQ(capture.finish(), "");
    // A SPIR-V header is five words long, so a sixth means instructions follow; stopping here also
    // keeps the indexing below in range.
    ASSERT_GT(words.size(), 5u);
    EXPECT_EQ(words[0], kSpirvMagic);
    EXPECT_EQ(words[1], kSpirvVersion13);
}

// A compile that starts while the warm-up builds the tables, and one after it, give the words a compile gives
// without it.
TEST(ShaderCompilerWarmUp, CompilesDuringAndAfterItGiveTheSameWords) {
    glslang_initialize_process();
    const std::vector<std::uint32_t> expected = kstCompileGlslToSpirv(kVertexShader, "plain", GLSLANG_STAGE_VERTEX);
    // The baseline's pair is closed before the warm-up starts, so the warm-up does not begin
    // inside an already initialized process.
    glslang_finalize_process();

    std::vector<std::uint32_t> during;
    {
        // The warm-up object dies at the closing brace, but the process initialized inside the
        // scope is finalized only after the second compile, which therefore still has its tables.
        const KstShaderCompilerWarmUp warmUp;
        glslang_initialize_process();
        during = kstCompileGlslToSpirv(kVertexShader, "plain", GLSLANG_STAGE_VERTEX);
    }
    const std::vector<std::uint32_t> after = kstCompileGlslToSpirv(kVertexShader, "plain", GLSLANG_STAGE_VERTEX);
    glslang_finalize_process();
    // Without this check three empty results would compare equal and pass.
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(during, expected);
    EXPECT_EQ(after, expected);
}

struct FailingShader {
    // Also becomes the test name's suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* description;
    const char* source;
    glslang_stage_t stage;
    // Ends with the opening bracket, because the shader name follows it directly in the report.
    const char* title;
    const char* kind;
    const char* logFragment;  // part of glslang's info log that shows the right log was printed
};

// gtest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
void PrintTo(const FailingShader& shader, std::ostream* out) {
    *out << shader.description;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base.
class ShaderCompilerFailure : public ShaderCompiler, public testing::WithParamInterface<FailingShader> {};

// Every failing step prints one report naming the shader and its stage, and yields no words.
TEST_P(ShaderCompilerFailure, PrintsTheReportAndYieldsNoWords) {
    const FailingShader& shader = GetParam();
    OutputCapture capture;
    const std::vector<std::uint32_t> words = kstCompileGlslToSpirv(shader.source, "shaders/broken.glsl", shader.stage);
    const std::string output = capture.finish();

    EXPECT_TRUE(words.empty());
    // For the Link row this gives a line break, then "ERROR:   Failed to link
    // shader[shaders/broken.glsl] of kind[GLSLANG_STAGE_VERTEX]", then the start of the log line.
    const std::string head = std::string("\n") + shader.title + "shaders/broken.glsl] of kind[" + shader.kind +
                             "]\n         Log[";
    // substr shortens itself when the output is shorter than the head, so a missing report fails
    // the comparison instead of throwing.
    EXPECT_EQ(output.substr(0, head.size()), head) << output;
    EXPECT_THAT(output, HasSubstr(shader.logFragment));
    // MatchesRegex must match the whole string, so the output has to end with the debug log's
    // bracket and a line break.
    EXPECT_THAT(output, MatchesRegex("(.|\n)*\\]\n         Debug-Log\\[(.|\n)*\\]\n"));
}

// The first three sources each get past the steps before the one they name: #error stops
// preprocessing, the missing semicolon shows up only in parsing, and a shader without main parses
// but has no entry point to link.
INSTANTIATE_TEST_SUITE_P(
    EachCompileStep, ShaderCompilerFailure,
    testing::Values(
        FailingShader{"Preprocess", "#version 450\n#error broken on purpose\nvoid main() {}\n",
                      GLSLANG_STAGE_FRAGMENT, "ERROR:   Failed to preprocess shader[", "GLSLANG_STAGE_FRAGMENT",
                      "broken on purpose"},
        FailingShader{"Parse", "#version 450\nvoid main() { float x = 1.0 }\n", GLSLANG_STAGE_FRAGMENT,
                      "ERROR:   Failed to parse shader[", "GLSLANG_STAGE_FRAGMENT", "syntax error"},
        // The link report shows the shader's logs, which are empty once parsing succeeded.
        FailingShader{"Link", "#version 450\nvoid notMain() {}\n", GLSLANG_STAGE_VERTEX,
                      "ERROR:   Failed to link shader[", "GLSLANG_STAGE_VERTEX", "Log[]\n         Debug-Log[]"},
        // Without a version line the default, version 100, is an ES version, which Vulkan compute rejects.
        FailingShader{"NoVersionLineMeansVersion100", "void main() {}\n", GLSLANG_STAGE_COMPUTE,
                      "ERROR:   Failed to preprocess shader[", "GLSLANG_STAGE_COMPUTE", "require es profile"}),
    [](const testing::TestParamInfo<FailingShader>& testCase) { return std::string(testCase.param.description); });

TEST(GlslangStageName, NamesEveryStageInGlslangOrderAndNumbersTheRest) {
    // Stages are plain numbers here, so the rows pin each name to its numeric value: 4 must give
    // GLSLANG_STAGE_FRAGMENT, while 14 has no name and comes back as the text "14".
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "GLSLANG_STAGE_VERTEX"},         {1, "GLSLANG_STAGE_TESSCONTROL"},
        {2, "GLSLANG_STAGE_TESSEVALUATION"}, {3, "GLSLANG_STAGE_GEOMETRY"},
        {4, "GLSLANG_STAGE_FRAGMENT"},       {5, "GLSLANG_STAGE_COMPUTE"},
        {6, "GLSLANG_STAGE_RAYGEN_NV"},      {7, "GLSLANG_STAGE_INTERSECT_NV"},
        {8, "GLSLANG_STAGE_ANYHIT_NV"},      {9, "GLSLANG_STAGE_CLOSESTHIT_NV"},
        {10, "GLSLANG_STAGE_MISS_NV"},       {11, "GLSLANG_STAGE_CALLABLE_NV"},
        {12, "GLSLANG_STAGE_TASK_NV"},       {13, "GLSLANG_STAGE_MESH_NV"},
        {14, "14"},                          {-3, "-3"},
    };
    for (const auto& [stage, name] : cases) {
        EXPECT_EQ(kstGlslangStageName(static_cast<glslang_stage_t>(stage)), name) << stage;
    }
}

TEST(GlslangStageForShaderStage, EachVulkanStageMapsToItsKindAndUnknownBitsToVertex) {
    // The last two rows are the fallback: ALL_GRAPHICS is 0x1F, five bits at once and so no single
    // stage, and 0 has no bit set.
    const std::vector<std::pair<VkShaderStageFlagBits, glslang_stage_t>> cases = {
        {VK_SHADER_STAGE_VERTEX_BIT, GLSLANG_STAGE_VERTEX},
        {VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT, GLSLANG_STAGE_TESSCONTROL},
        {VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT, GLSLANG_STAGE_TESSEVALUATION},
        {VK_SHADER_STAGE_GEOMETRY_BIT, GLSLANG_STAGE_GEOMETRY},
        {VK_SHADER_STAGE_FRAGMENT_BIT, GLSLANG_STAGE_FRAGMENT},
        {VK_SHADER_STAGE_COMPUTE_BIT, GLSLANG_STAGE_COMPUTE},
        {VK_SHADER_STAGE_TASK_BIT_EXT, GLSLANG_STAGE_TASK},
        {VK_SHADER_STAGE_MESH_BIT_EXT, GLSLANG_STAGE_MESH},
        {VK_SHADER_STAGE_RAYGEN_BIT_KHR, GLSLANG_STAGE_RAYGEN},
        {VK_SHADER_STAGE_ANY_HIT_BIT_KHR, GLSLANG_STAGE_ANYHIT},
        {VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR, GLSLANG_STAGE_CLOSESTHIT},
        {VK_SHADER_STAGE_MISS_BIT_KHR, GLSLANG_STAGE_MISS},
        {VK_SHADER_STAGE_INTERSECTION_BIT_KHR, GLSLANG_STAGE_INTERSECT},
        {VK_SHADER_STAGE_CALLABLE_BIT_KHR, GLSLANG_STAGE_CALLABLE},
        {VK_SHADER_STAGE_ALL_GRAPHICS, GLSLANG_STAGE_VERTEX},
        {static_cast<VkShaderStageFlagBits>(0), GLSLANG_STAGE_VERTEX},
    };
    for (const auto& [bit, stage] : cases) {
        EXPECT_EQ(kstGlslangStageForShaderStage(bit), stage) << bit;
    }
}

}  // namespace
