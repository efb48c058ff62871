/*
 * Checks how the framework starts up, what it refuses and how it reports. A table of rejected
 * configurations drives one parameterised test: a row damages a copy of the fixture's valid
 * arguments, and the call must raise that row's message and print it once as an ERROR line. Some
 * rows break two rules at once, which pins the order of the checks. Further tests look at the
 * state that a successful initialisation leaves in kstState, with and without depth, and at
 * starting again after teardown. The last ones call kstResultToString and the debug messenger
 * callback directly.
 */
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/text_files.h"
#include "vulkan_test_fixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Everything kstInitFramework receives, so that a case can break one piece of it.
struct InitArguments {
    VkInstance instance;
    VkSurfaceKHR surface;
    VkPhysicalDevice physicalDevice;
    VkDevice device;
    VkQueue queue;
    // A copy, so a row can damage it without touching the fixture's own config.
    KstSwapchainConfig config;
};

// One row of the rejection table: the name becomes the test's suffix, and the message is compared
// in full.
struct RejectedInit {
    const char* name;
    std::function<void(InitArguments&)> breakArguments;
    std::string message;
    bool beforeAnyVulkanObject;  // the argument checks run before the framework creates anything
};

// Nulls handle number first (0 instance ... 5 swapchain) and every later one: only the first may be reported.
void clearHandlesFrom(InitArguments& arguments, int first) {
    // With first at 2 the instance and surface stay valid and the physical device, device, queue
    // and swapchain become null, so a report of any later handle shows that the checks ran out of
    // order.
    if (first <= 0) arguments.instance = VK_NULL_HANDLE;
    if (first <= 1) arguments.surface = VK_NULL_HANDLE;
    if (first <= 2) arguments.physicalDevice = VK_NULL_HANDLE;
    if (first <= 3) arguments.device = VK_NULL_HANDLE;
    if (first <= 4) arguments.queue = VK_NULL_HANDLE;
    arguments.config.swapchainHandle = VK_NULL_HANDLE;
}

// Has to stand above kRejectedInits: objects in one source file are initialised in order of
// definition, and the rows build their messages from this string.
const std::string kEntries = "KstSwapchainConfig::swapchainImages";

// The rows go from handles, extent and image details to the agreement between entries. The flag is
// false for the rows about agreement, so nothing is claimed there about what was created
// beforehand.
const std::vector<RejectedInit> kRejectedInits = {
    {"NullInstance", [](InitArguments& a) { clearHandlesFrom(a, 0); }, "Invalid VkInstance passed to kstInitFramework",
     true},
    {"NullSurface", [](InitArguments& a) { clearHandlesFrom(a, 1); }, "Invalid VkSurfaceKHR passed to kstInitFramework",
     true},
    {"NullPhysicalDevice", [](InitArguments& a) { clearHandlesFrom(a, 2); },
     "Invalid VkPhysicalDevice passed to kstInitFramework", true},
    {"NullDevice", [](InitArguments& a) { clearHandlesFrom(a, 3); }, "Invalid VkDevice passed to kstInitFramework",
     true},
    {"NullQueue", [](InitArguments& a) { clearHandlesFrom(a, 4); }, "Invalid VkQueue passed to kstInitFramework", true},
    {"NullSwapchain",
     [](InitArguments& a) {
         clearHandlesFrom(a, 5);
         // The zero extent breaks a second rule, and the swapchain handle must still be the one
         // reported.
         a.config.imageExtent = {0, 0};
     },
     "Invalid VkSwapchainKHR passed to kstInitFramework", true},
    {"ZeroWidthBeforeTooSmall", [](InitArguments& a) { a.config.imageExtent = {0, 480}; },
     "Invalid VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent", true},
    {"ZeroHeight", [](InitArguments& a) { a.config.imageExtent = {480, 0}; },
     "Invalid VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent", true},
    {"WidthBelow128", [](InitArguments& a) { a.config.imageExtent = {127, 480}; },
     "VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent are too small (less than 128)",
     true},
    {"HeightBelow128", [](InitArguments& a) { a.config.imageExtent = {480, 127}; },
     "VkExtent2D passed to kstInitFramework through KstSwapchainConfig::imageExtent are too small (less than 128)",
     true},
    {"NoSwapchainImages", [](InitArguments& a) { a.config.swapchainImages.clear(); },
     "No data about swapchain images passed to kstInitFramework through KstSwapchainConfig::swapchainImages", true},
    {"MissingColorImageIsFoundBeforeAnEarlierBadFormat",
     [](InitArguments& a) {
         // Entry 0 has a bad format and entry 2 no colour image. The report names entry 2, so the
         // colour handles of the whole list are checked before any format.
         a.config.swapchainImages[0].colorAttachmentImageDetails.imageFormat = VK_FORMAT_UNDEFINED;
         a.config.swapchainImages[2].colorAttachmentImageDetails.imageHandle = VK_NULL_HANDLE;
     },
     "No/invalid color attachment image details passed to kstInitFramework through " + kEntries +
         "[2]::colorAttachmentImageDetails",
     true},
    {"UndefinedDepthFormat",
     [](InitArguments& a) { a.config.swapchainImages[0].depthAttachmentImageDetails.imageFormat = VK_FORMAT_UNDEFINED; },
     "Invalid VkFormat passed to kstInitFramework through " + kEntries + "[0]::imageDetails[1]::imageFormat", true},
    {"FormatIsCheckedBeforeUsage",
     [](InitArguments& a) {
         // Both broken values sit in the same image, so this row fixes the order within one image:
         // format, then usage. The index [1]::imageDetails[0] means entry 1, colour; depth is
         // imageDetails[1].
         a.config.swapchainImages[1].colorAttachmentImageDetails.imageFormat = VK_FORMAT_UNDEFINED;
         a.config.swapchainImages[1].colorAttachmentImageDetails.imageUsage = 0;
     },
     "Invalid VkFormat passed to kstInitFramework through " + kEntries + "[1]::imageDetails[0]::imageFormat", true},
    {"UsageOfAnEarlierEntryComesBeforeFormatOfALaterOne",
     [](InitArguments& a) {
         // Depth usage of entry 0 wins over colour format of entry 1, so an entry is checked
         // completely before the next one is looked at.
         a.config.swapchainImages[0].depthAttachmentImageDetails.imageUsage = 0;
         a.config.swapchainImages[1].colorAttachmentImageDetails.imageFormat = VK_FORMAT_UNDEFINED;
     },
     "Invalid VkImageUsageFlags passed to kstInitFramework through " + kEntries + "[0]::imageDetails[1]::imageUsage",
     true},
    {"OnlyALaterEntryHasDepth",
     [](InitArguments& a) {
         // Entries 0 and 1 agree in having no depth, so the first mismatch with entry 0 is entry
         // 2, which the message names.
         a.config.swapchainImages[0].depthAttachmentImageDetails = {};
         a.config.swapchainImages[1].depthAttachmentImageDetails = {};
     },
     "If one KstSwapchainFramebufferComposition entry has a valid depth image handle set, all other "
     "KstSwapchainFramebufferComposition entries must have valid depth image handles set, too. However, "
     "swapchainImages[0] has a invalid handle, while swapchainImages[2]  has a valid handle",
     false},
    {"ALaterEntryLacksDepth", [](InitArguments& a) { a.config.swapchainImages[1].depthAttachmentImageDetails = {}; },
     "If one KstSwapchainFramebufferComposition entry has a valid depth image handle set, all other "
     "KstSwapchainFramebufferComposition entries must have valid depth image handles set, too. However, "
     "swapchainImages[0] has a valid handle, while swapchainImages[1]  has a invalid handle",
     false},
    {"ColorFormatDiffersFromTheFirstEntry",
     [](InitArguments& a) {
         // The pair in the message is [entry, image]: [1, 0] is the colour image of entry 1,
         // compared with [0, 0], that of entry 0.
         a.config.swapchainImages[1].colorAttachmentImageDetails.imageFormat = VK_FORMAT_B8G8R8A8_SRGB;
     },
     "Corresponding KstSwapchainImageDetails::imageFormat entries must be set to the same formats! However, "
     "element[1, 0] is set to B8G8R8A8Srgb, while element[0, 0] is set to B8G8R8A8Unorm",
     false},
    {"DepthUsageDiffersFromTheFirstEntry",
     [](InitArguments& a) {
         // The bit is added and not assigned, so entry 2 stays a usable depth attachment and
         // differs from entry 0 in this one flag.
         a.config.swapchainImages[2].depthAttachmentImageDetails.imageUsage |= VK_IMAGE_USAGE_SAMPLED_BIT;
     },
     "Corresponding KstSwapchainImageDetails::imageUsage entries must be set to the same values! However, "
     "element[2, 1] is set to { Sampled | DepthStencilAttachment }, while element[0, 1] is set to "
     "{ DepthStencilAttachment }",
     false},
};

// GoogleTest finds this overload by the argument's type and prints the row's name; otherwise it
// would dump the raw bytes of the struct.
void PrintTo(const RejectedInit& rejected, std::ostream* out) { *out << rejected.name; }

// WithParamInterface only adds the parameter, because VulkanTest already brings the
// ::testing::Test base and TestWithParam would bring a second one.
class InitFrameworkRejection : public VulkanTest, public ::testing::WithParamInterface<RejectedInit> {};

TEST_P(InitFrameworkRejection, RaisesTheFirstBrokenRuleAndPrintsItsErrorLine) {
    // Offscreen targets, because the framework error shuts the window system down.
    createRenderTargets({.kind = TargetKind::Offscreen});
    InitArguments arguments{instance, surface, physicalDevice, device, queue, config};
    GetParam().breakArguments(arguments);

    const CapturedCall call = captureCall([&] {
        kstInitFramework(arguments.instance, arguments.surface, arguments.physicalDevice, arguments.device,
                         arguments.queue, 0, arguments.config);
    });
    EXPECT_EQ(call.error, GetParam().message);
    EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", GetParam().message, "Kestrel")),
                ::testing::SizeIs(1));
    EXPECT_FALSE(kstState.initialized);
    if (GetParam().beforeAnyVulkanObject) {
        EXPECT_FALSE(kstState.debugMessenger);
    }
}

// GoogleTest wants the names unique within the suite and made of letters, digits or underscores,
// so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(BrokenConfigurations, InitFrameworkRejection, ::testing::ValuesIn(kRejectedInits),
                         [](const ::testing::TestParamInfo<RejectedInit>& testCase) { return testCase.param.name; });

TEST_F(VulkanTest, InitFrameworkBuildsOneFramebufferPerSwapchainImageWithDepth) {
    createRenderTargets();
    // Started after the render targets exist, so only output from the initialisation itself can
    // count as a warning.
    OutputCapture capture;
    const bool initialised = initFramework();
    const std::string output = capture.finish();
    ASSERT_TRUE(initialised);
    EXPECT_THAT(linesMatching(output, "WARNING: .*"), ::testing::IsEmpty());
    EXPECT_TRUE(kstState.initialized);
    EXPECT_EQ(kstGetDevice(), static_cast<VkDevice>(device));
    EXPECT_TRUE(kstState.hasDepthAttachment);
    EXPECT_EQ(kstState.framebuffers.size(), config.swapchainImages.size());
    // -1 marks an image that no frame has used yet; the frame cycle tests expect 0 there once the
    // image has been presented.
    EXPECT_THAT(kstState.imagesInFlight, ::testing::Each(-1));
    EXPECT_EQ(kstState.frameCounter, -1);
    using Stage = vk::PipelineStageFlagBits;
    // The early and late fragment test stages are there because a depth attachment is read and
    // written in them; the colour-only case below has neither.
    EXPECT_EQ(kstState.externalDstStageMask, Stage::eFragmentShader | Stage::eEarlyFragmentTests |
                                                 Stage::eLateFragmentTests | Stage::eColorAttachmentOutput);
}

TEST_F(VulkanTest, InitFrameworkWithoutDepthUsesTheColourOnlyDependency) {
    createRenderTargets({.withDepth = false});
    ASSERT_TRUE(initFramework());
    EXPECT_FALSE(kstState.hasDepthAttachment);
    using Stage = vk::PipelineStageFlagBits;
    EXPECT_EQ(kstState.externalDstStageMask, Stage::eFragmentShader | Stage::eColorAttachmentOutput);
    kstWaitForNextSwapchainImage();
    kstStartRecordingCommands();
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
}

TEST_F(VulkanTest, InitFrameworkWarnsOnceWhenTheExtentDiffersFromTheSurfaceAndAccepts128) {
    // 128 is the smallest side that passes, as the check rejects values below it, 127 for example.
    // The extent also differs from the surface's 800x800, which calls for a warning but no error.
    createRenderTargets({.kind = TargetKind::Offscreen, .extent = {128, 128}});
    OutputCapture capture;
    const bool initialised = initFramework();
    const std::string output = capture.finish();
    ASSERT_TRUE(initialised);
    // ElementsAre with one matcher demands exactly one warning line, and the line itself must
    // match from start to end.
    EXPECT_THAT(linesMatching(output, "WARNING: .*"),
                ::testing::ElementsAre(::testing::MatchesRegex(literalLogLine(
                    "WARNING", "Swapchain config's extents[128x128] do not match the surface capabilities' extents[800x800]",
                    "Kestrel"))));
    EXPECT_EQ(kstState.imageExtent, vk::Extent2D(128, 128));
    EXPECT_EQ(kstState.framebuffers.size(), 3u);
}

// Each initialisation starts its per-image lists afresh, so frames after a second one use the right framebuffers.
TEST_F(VulkanTest, InitFrameworkRunsAgainAfterTeardown) {
    createRenderTargets();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(initFramework());
        // Three in both rounds; a list that was appended to and not cleared would hold six in the
        // second.
        EXPECT_EQ(kstState.clearValues.size(), config.swapchainImages.size());
        // Four frames for three images, so at least one image comes round again in each round.
        for (int frame = 0; frame < 4; ++frame) {
            kstWaitForNextSwapchainImage();
            kstStartRecordingCommands();
            kstEndRecordingCommands();
            kstPresentCurrentSwapchainImage();
        }
        kstDestroyFramework();
        EXPECT_FALSE(kstState.initialized);
    }
}

struct NamedResult {
    VkResult result;
    const char* name;
};

TEST(ResultToString, NamesEveryKnownResult) {
    const std::vector<NamedResult> known = {
        {VK_SUCCESS, "VK_SUCCESS"},
        {VK_NOT_READY, "VK_NOT_READY"},
        {VK_TIMEOUT, "VK_TIMEOUT"},
        {VK_EVENT_SET, "VK_EVENT_SET"},
        {VK_EVENT_RESET, "VK_EVENT_RESET"},
        {VK_INCOMPLETE, "VK_INCOMPLETE"},
        {VK_ERROR_OUT_OF_HOST_MEMORY, "VK_ERROR_OUT_OF_HOST_MEMORY"},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, "VK_ERROR_OUT_OF_DEVICE_MEMORY"},
        {VK_ERROR_INITIALIZATION_FAILED, "VK_ERROR_INITIALIZATION_FAILED"},
        {VK_ERROR_DEVICE_LOST, "VK_ERROR_DEVICE_LOST"},
        {VK_ERROR_MEMORY_MAP_FAILED, "VK_ERROR_MEMORY_MAP_FAILED"},
        {VK_ERROR_LAYER_NOT_PRESENT, "VK_ERROR_LAYER_NOT_PRESENT"},
        {VK_ERROR_EXTENSION_NOT_PRESENT, "VK_ERROR_EXTENSION_NOT_PRESENT"},
        {VK_ERROR_FEATURE_NOT_PRESENT, "VK_ERROR_FEATURE_NOT_PRESENT"},
        {VK_ERROR_INCOMPATIBLE_DRIVER, "VK_ERROR_INCOMPATIBLE_DRIVER"},
        {VK_ERROR_TOO_MANY_OBJECTS, "VK_ERROR_TOO_MANY_OBJECTS"},
        {VK_ERROR_FORMAT_NOT_SUPPORTED, "VK_ERROR_FORMAT_NOT_SUPPORTED"},
        {VK_ERROR_FRAGMENTED_POOL, "VK_ERROR_FRAGMENTED_POOL"},
        {VK_ERROR_UNKNOWN, "VK_ERROR_UNKNOWN"},
        {VK_SUBOPTIMAL_KHR, "VK_SUBOPTIMAL_KHR"},
        {VK_THREAD_IDLE_KHR, "VK_THREAD_IDLE_KHR"},
        {VK_THREAD_DONE_KHR, "VK_THREAD_DONE_KHR"},
        {VK_OPERATION_DEFERRED_KHR, "VK_OPERATION_DEFERRED_KHR"},
        {VK_OPERATION_NOT_DEFERRED_KHR, "VK_OPERATION_NOT_DEFERRED_KHR"},
        {VK_PIPELINE_COMPILE_REQUIRED_EXT, "VK_PIPELINE_COMPILE_REQUIRED_EXT"},
        {VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS, "VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS"},
        {VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT, "VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT"},
        {VK_ERROR_NOT_PERMITTED_EXT, "VK_ERROR_NOT_PERMITTED_EXT"},
        {VK_ERROR_FRAGMENTATION, "VK_ERROR_FRAGMENTATION"},
        {VK_ERROR_INVALID_DRM_FORMAT_MODIFIER_PLANE_LAYOUT_EXT, "VK_ERROR_INVALID_DRM_FORMAT_MODIFIER_PLANE_LAYOUT_EXT"},
        {VK_ERROR_INVALID_EXTERNAL_HANDLE, "VK_ERROR_INVALID_EXTERNAL_HANDLE"},
        {VK_ERROR_OUT_OF_POOL_MEMORY, "VK_ERROR_OUT_OF_POOL_MEMORY"},
        {VK_ERROR_INVALID_SHADER_NV, "VK_ERROR_INVALID_SHADER_NV"},
        {VK_ERROR_VALIDATION_FAILED_EXT, "VK_ERROR_VALIDATION_FAILED_EXT"},
        {VK_ERROR_INCOMPATIBLE_DISPLAY_KHR, "VK_ERROR_INCOMPATIBLE_DISPLAY_KHR"},
        {VK_ERROR_OUT_OF_DATE_KHR, "VK_ERROR_OUT_OF_DATE_KHR"},
        {VK_ERROR_NATIVE_WINDOW_IN_USE_KHR, "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR"},
        {VK_ERROR_SURFACE_LOST_KHR, "VK_ERROR_SURFACE_LOST_KHR"},
    };
    for (const NamedResult& entry : known) {
        EXPECT_STREQ(kstResultToString(entry.result), entry.name) << static_cast<int>(entry.result);
    }
}

TEST(ResultToString, GivesOtherValuesAsDecimalTextInOneReusedString) {
    // The text must be checked before the next call, which overwrites the string that first points
    // to.
    const char* first = kstResultToString(static_cast<VkResult>(-1000999999));
    EXPECT_STREQ(first, "-1000999999");
    const char* second = kstResultToString(static_cast<VkResult>(42));
    EXPECT_STREQ(second, "42");
    // Compares the addresses, not the texts: a caller who wants to keep the result has to copy it
    // before the next call with an unlisted value.
    EXPECT_EQ(first, second);
}

struct CallbackCase {
    const char* name;
    // The flags type and not the single-bit enum, so that a row can join two severities or give
    // none.
    VkDebugUtilsMessageSeverityFlagsEXT severity;
    const char* idName;
    std::string expectedOutput;
};

void PrintTo(const CallbackCase& callbackCase, std::ostream* out) { *out << callbackCase.name; }

class DebugMessengerCallback : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(DebugMessengerCallback, PrintsTheMostSevereTagAndNeverAborts) {
    VkDebugUtilsMessengerCallbackDataEXT data{};
    data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
    data.messageIdNumber = -1234;
    data.pMessageIdName = GetParam().idName;
    data.pMessage = "Something happened.";
    OutputCapture capture;
    const VkBool32 result = kstDebugMessengerCallback(
        static_cast<VkDebugUtilsMessageSeverityFlagBitsEXT>(GetParam().severity),
        VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, &data, nullptr);
    const std::string printed = capture.finish();
    // VK_FALSE lets the Vulkan call that caused the message go on; VK_TRUE would ask for it to be
    // aborted.
    EXPECT_EQ(result, VK_FALSE);
    EXPECT_EQ(printed, GetParam().expectedOutput);
    // Writing a null char pointer to a stream can set its bad bit, after which later output is
    // lost; the row with the null id name guards against that.
    EXPECT_TRUE(std::cout.good());
}

const std::string kCallbackBody = "messageIdNumber[-1234], messageIdName[VUID-Test], message[Something happened.]\n";

// The tags are padded to nine characters, so "INFO:" takes four spaces and "WARNING:" one, and the
// messages line up. The row with two bits expects a single ERROR line, so the error bit wins and
// nothing is printed for the warning.
INSTANTIATE_TEST_SUITE_P(
    Severities, DebugMessengerCallback,
    ::testing::Values(
        CallbackCase{"ErrorWinsOverWarning",
                     VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT,
                     "VUID-Test", "\nERROR:   " + kCallbackBody},
        CallbackCase{"Warning", VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, "VUID-Test",
                     "\nWARNING: " + kCallbackBody},
        CallbackCase{"Info", VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, "VUID-Test", "\nINFO:    " + kCallbackBody},
        CallbackCase{"Verbose", VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT, "VUID-Test",
                     "\nVERBOSE: " + kCallbackBody},
        CallbackCase{"NoKnownSeverityPrintsNothing", 0, "VUID-Test", ""},
        CallbackCase{"MissingIdNameIsPrintedEmpty", VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, nullptr,
                     "\nINFO:    messageIdNumber[-1234], messageIdName[], message[Something happened.]\n"}),
    [](const ::testing::TestParamInfo<CallbackCase>& testCase) { return testCase.param.name; });

}  // namespace
