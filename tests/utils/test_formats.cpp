/*
 * Checks how an image format is picked from a list of candidates. The choice itself is tested on
 * bare property lists, and the selection around it through a query callback that stands in for a
 * device, so no Vulkan device is needed. Output captures show whether a fallback was logged and
 * what a fatal failure raises.
 */
#include <mxt.h>

#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {
constexpr VkFormatFeatureFlags kSampled = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
constexpr VkFormatFeatureFlags kLinear = VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;

// The linear-tiling field holds only the sampled bit, so it alone never meets kSampled | kLinear;
// a match has to come from the optimal-tiling features passed in.
VkFormatProperties optimal(VkFormatFeatureFlags features) { return {VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT, features, 0}; }

struct ChoiceCase {
    const char* name;
    std::vector<VkFormatProperties> candidates;
    std::optional<size_t> chosen;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ChoiceCase& choice, std::ostream* out) { *out << choice.name; }

class ChooseFormat : public testing::TestWithParam<ChoiceCase> {};

// Only optimal-tiling features count: the images are created with optimal tiling, whatever linear tiling offers.
TEST_P(ChooseFormat, TakesTheFirstCandidateWithEveryRequiredOptimalTilingFeature) {
    EXPECT_EQ(mxtChooseFormat(GetParam().candidates, kSampled | kLinear), GetParam().chosen);
}

// The third case puts both features in the linear-tiling field and 0 in the optimal one, so index
// 0 is passed over and 1 is expected. An empty list gives nullopt, just like a list where no
// candidate qualifies.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseFormat,
    testing::Values(ChoiceCase{"PreferredSupported", {optimal(kSampled | kLinear), optimal(kSampled | kLinear)}, 0},
                    ChoiceCase{"PreferredWithoutLinearFiltering", {optimal(kSampled), optimal(kSampled | kLinear)}, 1},
                    ChoiceCase{"OnlyLinearTilingSupportsIt",
                               {{kSampled | kLinear, 0, 0}, optimal(kSampled | kLinear)},
                               1},
                    ChoiceCase{"NoneSupported", {optimal(kSampled), optimal(0)}, std::nullopt},
                    ChoiceCase{"NoCandidates", {}, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& testCase) { return std::string(testCase.param.name); });

TEST(SelectFormat, AFallbackIsLoggedWithTheFormatUsed) {
    const MxtFormatPropertiesQuery everything = [](VkFormat) { return optimal(kSampled | kLinear); };
    // Every format qualifies except the first candidate, so the selection must move on to the
    // second and log that it did.
    const MxtFormatPropertiesQuery query = mxtWithoutFormats(everything, {VK_FORMAT_R32G32B32_SFLOAT});
    OutputCapture fallbackCapture;
    const VkFormat chosen = mxtSelectFormat({VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R16G16B16A16_SFLOAT},
                                            kSampled | kLinear, query, "field texture");
    const std::string output = fallbackCapture.finish();
    EXPECT_EQ(chosen, VK_FORMAT_R16G16B16A16_SFLOAT);
    EXPECT_THAT(output, testing::MatchesRegex(literalLogLine("LOG",
                                                             "The field texture uses R16G16B16A16Sfloat, as the device "
                                                             "does not support R32G32B32Sfloat for it",
                                                             "Utils") +
                                              "\n"));

    // With the supported format listed first there is no fallback, and the output must stay empty.
    OutputCapture preferredCapture;
    const VkFormat preferred =
        mxtSelectFormat({VK_FORMAT_R16G16B16A16_SFLOAT}, kSampled | kLinear, query, "field texture");
    const std::string preferredOutput = preferredCapture.finish();
    EXPECT_EQ(preferred, VK_FORMAT_R16G16B16A16_SFLOAT);
    EXPECT_EQ(preferredOutput, "") << "the preferred format is not worth a line";
}

TEST(SelectFormat, NoSupportedCandidateIsFatal) {
    // Value-initialised properties have no feature bits, so the only candidate fails.
    const MxtFormatPropertiesQuery nothing = [](VkFormat) { return VkFormatProperties{}; };
    const CapturedCall call = captureCall([&] {
        mxtSelectFormat({VK_FORMAT_D32_SFLOAT}, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT, nothing, "depth image");
    });
    EXPECT_EQ(call.error, "The device supports none of the formats for the depth image.");
}
}  // namespace
