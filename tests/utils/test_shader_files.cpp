/*
 * Checks that shader paths relative to the project are resolved to existing files, in the order
 * given, and that a missing one is fatal.
 */
#include <mxt.h>

#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {
using testing::MatchesRegex;

const std::string kVertexShader = "tests/data/utils/shaders/plain.vert";
const std::string kFragmentShader = "tests/data/utils/shaders/plain.frag";

// Builds the expected path from the source folder set at build time, independent of the working
// directory.
std::string inProject(const std::string& relativePath) {
    return (std::filesystem::path(FENNICK_SOURCE_DIR) / relativePath).string();
}

TEST(FindShaderFiles, ReturnsOneListOfBothPathsVertexShaderFirst) {
    const auto found = mxtFindShaderFiles({kVertexShader, kFragmentShader});
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].size(), 2u);
    // equivalent compares the files themselves, so a differently spelled path to the same file
    // passes.
    EXPECT_TRUE(std::filesystem::equivalent(found[0][0], inProject(kVertexShader)));
    EXPECT_TRUE(std::filesystem::equivalent(found[0][1], inProject(kFragmentShader)));
}

TEST(FindShaderFiles, AMissingFragmentShaderIsFatalAndNamesOnlyIt) {
    const std::string missing = "tests/data/utils/shaders/missing.frag";
    // The vertex shader exists, so the message must name the fragment shader alone.
    const CapturedCall call = captureCall([&] { mxtFindShaderFiles({kVertexShader, missing}); });
    EXPECT_EQ(call.error, "Could not find shader file: " + missing) << "no error raised";
    EXPECT_THAT(call.output,
                MatchesRegex(literalLogLine("ERROR", "Could not find shader file: " + missing, "PathUtils") + "\n"));
}
}  // namespace
