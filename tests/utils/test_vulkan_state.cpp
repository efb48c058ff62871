/*
 * Checks how Vulkan results become errors and log lines. One function raises and logs only on
 * failure; the other first logs the result itself, whatever it is, and then does the same.
 */
#include <mxt.h>

#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {
// VK_INCOMPLETE is positive, a status rather than an error, so it must pass silently like
// VK_SUCCESS.
TEST(RequireVulkanSuccess, OnlyANegativeResultIsFatalNamingTheCallAndTheResult) {
    const struct {
        VkResult result;
        std::string error;
    } cases[] = {
        {VK_SUCCESS, ""},
        {VK_INCOMPLETE, ""},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, "vkCreateSampler failed with VK_ERROR_OUT_OF_DEVICE_MEMORY"},
        {VK_ERROR_DEVICE_LOST, "vkCreateSampler failed with VK_ERROR_DEVICE_LOST"},
    };
    for (const auto& c : cases) {
        const CapturedCall call = captureCall([&] { mxtRequireVulkanSuccess(c.result, "vkCreateSampler", "Main", 7); });
        EXPECT_EQ(call.error, c.error) << kstResultToString(c.result);
        // For a result that is not fatal the pattern is empty, and regex_match then accepts only
        // empty output.
        const std::string line = c.error.empty() ? "" : literalLogLine("ERROR", c.error, "Main") + "\n";
        EXPECT_TRUE(std::regex_match(call.output, std::regex(line))) << call.output;
    }
}

// The calls that have always logged their result keep that line, and the fatal line follows it.
TEST(CheckAndRequireVulkanSuccess, TheResultLineComesBeforeTheFatalLine) {
    const CapturedCall failed = captureCall(
        [] { mxtCheckAndRequireVulkanSuccess(VK_ERROR_OUT_OF_HOST_MEMORY, "vkCreateFence", "Utils", 7); });
    EXPECT_EQ(failed.error, "vkCreateFence failed with VK_ERROR_OUT_OF_HOST_MEMORY");
    // The match covers the whole output, so the order of the two lines counts and no further line
    // may appear.
    EXPECT_TRUE(std::regex_match(
        failed.output,
        std::regex(literalLogLine("ERROR", "Vulkan operation was not successful with error code VK_ERROR_OUT_OF_HOST_MEMORY",
                                  "Utils") +
                   "\n" + literalLogLine("ERROR", "vkCreateFence failed with VK_ERROR_OUT_OF_HOST_MEMORY", "Utils") +
                   "\n")))
        << failed.output;

    // On success the result line is still logged, but no fatal line follows and nothing is raised.
    const CapturedCall succeeded =
        captureCall([] { mxtCheckAndRequireVulkanSuccess(VK_SUCCESS, "vkCreateFence", "Utils", 7); });
    EXPECT_EQ(succeeded.error, "");
    EXPECT_TRUE(std::regex_match(
        succeeded.output,
        std::regex(literalLogLine("CHECK", "Vulkan operation returned status code: VK_SUCCESS", "Utils") + "\n")))
        << succeeded.output;
}
}  // namespace
