/*
 * Tests the Vulkan start-up in two parts. The first feeds made-up device, queue, format and
 * surface reports to the functions that choose among them, and needs no device. The second opens a
 * window, runs the whole bootstrap on the software driver of the machine, and checks its log, the
 * resulting context and a resize. Both parts touch the global synchronization2 state, so tests
 * that depend on a clean start reset it first. Validation messages are looked for in the captured
 * output, including that of the shutdown.
 */
#include "app/bootstrapped_window.h"
#include "app/swapchain_recreation.h"
#include "app/swapchain_step.h"
#include "app/vulkan_bootstrap.h"
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <GLFW/glfw3.h>

#include <mxt.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace {
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;

constexpr VkQueueFlags kGraphics = VK_QUEUE_GRAPHICS_BIT;
constexpr VkQueueFlags kCompute = VK_QUEUE_COMPUTE_BIT;

// Makes a distinct non-null handle from a number. Such handles are only stored and compared in
// these tests; passing one to a Vulkan call would be undefined behaviour.
VkImage fakeImage(uintptr_t value) {
    return reinterpret_cast<VkImage>(value);
}

// ---------------------------------------------------------------------------------------------
// Choices over made-up device reports
// ---------------------------------------------------------------------------------------------

TEST(ChoosePhysicalDevice, TheFirstDeviceWithWireframeAndAPresentingGraphicsQueueWins) {
    // The first member says whether the device has fillModeNonSolid, which wireframe drawing
    // needs. The list gives one entry per queue family: its capability flags and whether it can
    // present to the surface.
    const PhysicalDeviceInfo qualifying{true, {{kGraphics | kCompute, true}}};
    const PhysicalDeviceInfo noFillModeNonSolid{false, {{kGraphics, true}}};
    // Both abilities are there, but on two families. The choice demands one family with both, so
    // this device is passed over.
    const PhysicalDeviceInfo graphicsAndPresentApart{true, {{kGraphics, false}, {kCompute, true}}};
    const PhysicalDeviceInfo noQueues{true, {}};
    const struct {
        const char* what;
        std::vector<PhysicalDeviceInfo> devices;
        // The index into devices, or no value when none qualifies. In the second case device 0
        // fails, so the answer is 1.
        std::optional<size_t> expected;
    } cases[] = {
        {"two qualifying devices: the first", {qualifying, qualifying}, 0},
        {"a device without fillModeNonSolid is passed over", {noFillModeNonSolid, qualifying}, 1},
        {"graphics and present on different families is passed over", {graphicsAndPresentApart, qualifying}, 1},
        {"the only presenting device lacks fillModeNonSolid", {noFillModeNonSolid}, std::nullopt},
        {"no qualifying device", {graphicsAndPresentApart, noQueues}, std::nullopt},
        {"no device at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choosePhysicalDevice(c.devices), c.expected) << c.what;
    }
}

TEST(SelectPhysicalDevice, NoQualifyingDeviceIsAFatalError) {
    const std::string message =
        "Unable to find a suitable physical device that supports graphics and presentation on the same queue.";
    // With an empty device list there is nothing to query, so the null surface is enough.
    // captureCall collects the error that was raised as well as the text that was printed.
    const CapturedCall call = captureCall([] { selectPhysicalDevice({}, VK_NULL_HANDLE); });
    EXPECT_EQ(call.error, message) << "no error raised";
    // The same message is expected twice, once in the error and once in the log, so a user sees it
    // whichever way the program ends.
    EXPECT_THAT(call.output, MatchesRegex(literalLogLine("ERROR", message, "Main") + "\n"));
}

TEST(ChooseQueueFamily, TheLowestFamilyWithGraphicsAndPresentWins) {
    const struct {
        const char* what;
        std::vector<QueueFamilyInfo> families;
        // The family index, which is the position in the list. In the second case family 0
        // presents but has no graphics, family 1 has graphics but cannot present, and family 2 has
        // both.
        std::optional<uint32_t> expected;
    } cases[] = {
        {"later qualifying families do not matter", {{kGraphics, true}, {kGraphics | kCompute, true}}, 0},
        {"presenting compute and non-presenting graphics are skipped",
         {{kCompute, true}, {kGraphics, false}, {kGraphics | kCompute, true}},
         2},
        {"none qualifies", {{kCompute, true}, {kGraphics, false}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseQueueFamily(c.families), c.expected) << c.what;
    }
}

TEST(ChooseSurfaceFormat, TheFirstSrgbEntryInReportedOrderElseTheFirstEntry) {
    // An entry counts only if its format and its colour space both fit. The second case offers the
    // right format first, but with kExtended, and the choice has to go on to the entry with
    // kNonlinear.
    constexpr VkColorSpaceKHR kNonlinear = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    constexpr VkColorSpaceKHR kExtended = VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT;
    const struct {
        const char* what;
        std::vector<VkSurfaceFormatKHR> formats;
        VkSurfaceFormatKHR expected;
    } cases[] = {
        {"R8G8B8A8_SRGB reported before B8G8R8A8_SRGB",
         {{VK_FORMAT_B8G8R8A8_UNORM, kNonlinear}, {VK_FORMAT_R8G8B8A8_SRGB, kNonlinear},
          {VK_FORMAT_B8G8R8A8_SRGB, kNonlinear}},
         {VK_FORMAT_R8G8B8A8_SRGB, kNonlinear}},
        {"an sRGB format in another colour space is skipped",
         {{VK_FORMAT_B8G8R8A8_SRGB, kExtended}, {VK_FORMAT_B8G8R8A8_SRGB, kNonlinear}},
         {VK_FORMAT_B8G8R8A8_SRGB, kNonlinear}},
        {"none matching gives the first entry",
         {{VK_FORMAT_B8G8R8A8_UNORM, kNonlinear}, {VK_FORMAT_R8G8B8A8_UNORM, kNonlinear}},
         {VK_FORMAT_B8G8R8A8_UNORM, kNonlinear}},
    };
    for (const auto& c : cases) {
        // VkSurfaceFormatKHR is a plain C struct without a comparison operator, so its two fields
        // are compared one by one.
        const VkSurfaceFormatKHR chosen = chooseSurfaceFormat(c.formats);
        EXPECT_EQ(chosen.format, c.expected.format) << c.what;
        EXPECT_EQ(chosen.colorSpace, c.expected.colorSpace) << c.what;
    }
}

TEST(ChooseSwapchainUsage, TransferSourceIsAddedOnlyWhenTheSurfaceSupportsIt) {
    constexpr VkImageUsageFlags kColor = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    constexpr VkImageUsageFlags kTransferSource = VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    // The storage bit is supported but not taken over: the result holds only what the program
    // uses, not everything the surface offers. The line below shows that the transfer source bit
    // is left out when it is not reported, since asking for an unsupported usage is invalid.
    EXPECT_EQ(chooseSwapchainUsage(kColor | kTransferSource | VK_IMAGE_USAGE_STORAGE_BIT), kColor | kTransferSource);
    EXPECT_EQ(chooseSwapchainUsage(kColor | VK_IMAGE_USAGE_TRANSFER_DST_BIT), kColor);
}

TEST(GpuDescription, NamesTheDeviceItsTypeAndTheDriverOrItsVersionNumber) {
    GpuIdentity cpu;
    cpu.deviceName = "llvmpipe (LLVM 15.0.6, 256 bits)";
    cpu.deviceType = VK_PHYSICAL_DEVICE_TYPE_CPU;
    // The arguments are variant, major, minor and patch, so this number has to be printed as
    // 1.3.230, without the variant.
    cpu.apiVersion = VK_MAKE_API_VERSION(0, 1, 3, 230);
    cpu.driverName = "llvmpipe";
    cpu.driverInfo = "Mesa 22.3.6 (LLVM 15.0.6)";
    EXPECT_EQ(gpuDescription(cpu), "GPU: llvmpipe (LLVM 15.0.6, 256 bits); CPU (renders in software); Vulkan 1.3.230; "
                                   "driver llvmpipe Mesa 22.3.6 (LLVM 15.0.6)");

    // The driver name stays empty here, so the description has to fall back to the raw driver
    // version.
    GpuIdentity unnamedDriver;
    unnamedDriver.deviceName = "Card";
    unnamedDriver.deviceType = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    unnamedDriver.apiVersion = VK_MAKE_API_VERSION(0, 1, 1, 0);
    // Printed as hexadecimal, because each vendor packs this number in its own way and splitting
    // it into major and minor could mislead.
    unnamedDriver.driverVersion = 0x1F2E3D4C;
    EXPECT_EQ(gpuDescription(unnamedDriver), "GPU: Card; discrete GPU; Vulkan 1.1.0; driver version 0x1F2E3D4C");
}

TEST(DeviceExtensions, OnlyReportedNamesAreEnabledAndSynchronization2FollowsThem) {
    const struct {
        const char* what;
        std::vector<std::string> reported;
        std::vector<std::string> expectedNames;
        bool expectedSynchronization2;
    } cases[] = {
        {"all three reported",
         {"VK_KHR_create_renderpass2", "VK_KHR_synchronization2", "VK_EXT_other", "VK_KHR_swapchain"},
         {"VK_KHR_swapchain", "VK_KHR_synchronization2", "VK_KHR_create_renderpass2"},
         true},
        {"a driver without synchronization2",
         {"VK_KHR_swapchain", "VK_KHR_create_renderpass2"},
         {"VK_KHR_swapchain", "VK_KHR_create_renderpass2"},
         false},
        {"names must match exactly", {"VK_KHR_swapchain_extra", "VK_KHR_synchronization"}, {}, false},
    };
    for (const auto& c : cases) {
        // The state is global. Without the reset, the case that turns synchronization2 on would
        // leave it on for the cases after it.
        resetSynchronization2State();
        std::vector<const char*> enabled;
        for (const char* name : kDeviceExtensions) {
            addNameIfReported(name, c.reported, enabled);
        }
        // Looks at the enabled names and not at the reported ones, so it has to run after the loop
        // has filled the list.
        enableSynchronization2IfListed(enabled);
        EXPECT_THAT(std::vector<std::string>(enabled.begin(), enabled.end()), ElementsAreArray(c.expectedNames))
            << c.what;
        EXPECT_EQ(synchronization2Enabled, c.expectedSynchronization2) << c.what;
    }
}

TEST(DeviceExtensions, AMissingBarrierEntryPointTurnsSynchronization2Off) {
    // The feature is first switched on as if the device had listed the extension. Only then does
    // switching it off again prove anything, which is why the next check is an ASSERT.
    resetSynchronization2State();
    enableSynchronization2IfListed({"VK_KHR_synchronization2"});
    ASSERT_TRUE(synchronization2Enabled);
    // A null pointer stands for a driver that lists the extension but has no entry point for it.
    // The flag has to be cleared together with the pointer, or a caller that trusts the flag would
    // call through null.
    useCmdPipelineBarrier2(nullptr);
    EXPECT_FALSE(synchronization2Enabled);
    EXPECT_EQ(cmdPipelineBarrier2, nullptr);
}

TEST(MakeSwapchainConfig, EverySwapchainImageIsAColourAttachmentWithTheSharedDepthImage) {
    // Filled by hand with made-up handles. makeSwapchainConfig only copies them, so neither a
    // device nor a window is needed.
    VulkanContext context;
    context.swapchain = reinterpret_cast<VkSwapchainKHR>(uintptr_t{0x51});
    context.swapchainExtent = {1024, 600};
    context.surfaceFormat = {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    context.swapchainUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    context.swapchainImages = {fakeImage(0x11), fakeImage(0x12), fakeImage(0x13)};
    context.depthImage = fakeImage(0xD0);
    // A fallback depth format, as the format choice makes it on a device without D32_SFLOAT.
    context.depthFormat = VK_FORMAT_X8_D24_UNORM_PACK32;

    // The second argument is whether depth testing is on. It decides if the depth image is handed
    // over, as the second half of the test shows.
    const KstSwapchainConfig config = makeSwapchainConfig(context, true);
    EXPECT_EQ(config.swapchainHandle, context.swapchain);
    EXPECT_EQ(config.imageExtent.width, 1024u);
    EXPECT_EQ(config.imageExtent.height, 600u);
    // An ASSERT, because the loop below indexes three entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(config.swapchainImages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const KstSwapchainImageDetails& color = config.swapchainImages[i].colorAttachmentImageDetails;
        EXPECT_EQ(color.imageHandle, context.swapchainImages[i]) << i;
        EXPECT_EQ(color.imageFormat, VK_FORMAT_B8G8R8A8_SRGB);
        EXPECT_EQ(color.imageUsage, context.swapchainUsage);
        EXPECT_THAT(color.clearValue.color.float32, ElementsAre(0.14f, 0.4f, 0.37f, 1.0f));
        const KstSwapchainImageDetails& depth = config.swapchainImages[i].depthAttachmentImageDetails;
        // The colour image differs for each index, but the same depth image has to appear in all
        // three.
        EXPECT_EQ(depth.imageHandle, context.depthImage) << i;
        EXPECT_EQ(depth.imageFormat, VK_FORMAT_X8_D24_UNORM_PACK32);
        EXPECT_EQ(depth.imageUsage, static_cast<VkImageUsageFlags>(VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT));
        // 1.0 is the far end of Vulkan's depth range, so with a less-than comparison everything
        // nearer passes after the clear.
        EXPECT_EQ(depth.clearValue.depthStencil.depth, 1.0f);
        EXPECT_EQ(depth.clearValue.depthStencil.stencil, 0u);
    }

    // Without depth testing the depth image still exists but no framebuffer gets it.
    for (const auto& composition : makeSwapchainConfig(context, false).swapchainImages) {
        const KstSwapchainImageDetails& depth = composition.depthAttachmentImageDetails;
        EXPECT_EQ(depth.imageHandle, VK_NULL_HANDLE);
        EXPECT_EQ(depth.imageFormat, VK_FORMAT_UNDEFINED);
        EXPECT_EQ(depth.imageUsage, 0u);
    }
}

// X11 surfaces name their size; only a surface that leaves it to the swapchain (0xFFFFFFFF) takes the
// requested size, and then within its limits.
TEST(ChooseSwapchainExtent, TheSurfacesSizeWinsElseTheRequestClampedToItsLimits) {
    VkSurfaceCapabilitiesKHR capabilities{};
    capabilities.minImageExtent = {64, 48};
    capabilities.maxImageExtent = {4096, 2048};
    // Lies within the limits and differs from the request, so the checks show that the surface's
    // own size is returned and the request of 800 x 800 ignored.
    capabilities.currentExtent = {1280, 1024};
    EXPECT_EQ(chooseSwapchainExtent(capabilities, {800, 800}).width, 1280u);
    EXPECT_EQ(chooseSwapchainExtent(capabilities, {800, 800}).height, 1024u);
    // Zero is below minImageExtent, yet it is returned as it is. Clamping it to 64 x 48 would hide
    // the minimised window from chooseSwapchainStep, which skips the frame on a zero side.
    capabilities.currentExtent = {0, 0};  // a minimised window on some systems
    EXPECT_EQ(chooseSwapchainExtent(capabilities, {800, 800}).width, 0u);

    // This special value means that the swapchain decides the size. Each side is then clamped on
    // its own: 5000 x 30 becomes 4096 x 48, with the width cut to the maximum and the height
    // raised to the minimum.
    capabilities.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
    const struct {
        VkExtent2D requested;
        VkExtent2D expected;
    } cases[] = {
        {{800, 600}, {800, 600}}, {{10, 10}, {64, 48}}, {{100000, 65535}, {4096, 2048}}, {{5000, 30}, {4096, 48}}};
    for (const auto& c : cases) {
        const VkExtent2D chosen = chooseSwapchainExtent(capabilities, c.requested);
        EXPECT_EQ(chosen.width, c.expected.width) << c.requested.width << " x " << c.requested.height;
        EXPECT_EQ(chosen.height, c.expected.height) << c.requested.width << " x " << c.requested.height;
    }
}

TEST(WindowSizeProblem, OnlyASideBeyondTheDevicesImagesIsReportedAndTheMessageNamesTheFile) {
    // The limit itself is still allowed: 16384 passes and, further down, 16385 is reported. No
    // value means no problem.
    EXPECT_EQ(windowSizeProblem(16384, 16384, 16384, kWindowSettingsPath), std::nullopt);
    EXPECT_EQ(windowSizeProblem(800, 800, 16384, kWindowSettingsPath), std::nullopt);
    EXPECT_EQ(windowSizeProblem(100000, 800, 16384, kWindowSettingsPath),
              "The window size 100000 x 800 set in assets/settings/window.ini is larger than this device's images "
              "can be (at most 16384 x 16384).");
    // The width is fine and only the height is one too large, so both sides have to be checked.
    EXPECT_NE(windowSizeProblem(800, 16385, 16384, kWindowSettingsPath), std::nullopt);
    // A file given with --window-settings is the one named.
    EXPECT_EQ(windowSizeProblem(800, 65535, 16384, "/tmp/tall.ini"),
              "The window size 800 x 65535 set in /tmp/tall.ini is larger than this device's images can be (at "
              "most 16384 x 16384).");
}

// ---------------------------------------------------------------------------------------------
// The real bootstrap on this machine's device
// ---------------------------------------------------------------------------------------------

TEST(BootstrapVulkan, LogsEveryStageInOrderWithoutValidationMessages) {
    std::vector<const char*> layers;
    addInstanceLayerIfSupported("VK_LAYER_KHRONOS_validation", layers);
    // Without the layer the output could never contain a validation message, and the checks for
    // its absence would pass without testing anything. The test therefore stops here.
    ASSERT_EQ(layers.size(), 1u) << "the validation layer is not installed, so its silence proves nothing";

    // The constructor runs the bootstrap and keeps what was printed, with the bootstrap's own
    // lines apart from those of the framework set up after it.
    BootstrappedWindow bootstrapped(800, 800);
    // This line stands before the stage messages for the instance, the surface, the logical device
    // and the swapchain, so the pattern is used four times below.
    const std::string check = literalLogLine("CHECK", "Vulkan operation returned status code: VK_SUCCESS", "Main");
    const auto log = [](const std::string& messagePattern) { return logLinePattern("LOG", messagePattern, "Main"); };
    // ElementsAre fixes both the number of lines and their order, so an extra or missing line
    // fails as well. The GPU line ties the test to Mesa's software driver but leaves its version
    // numbers open.
    EXPECT_THAT(linesOf(bootstrapped.bootstrapOutput),
                ElementsAre(MatchesRegex(check), MatchesRegex(log("VkInstance created")), MatchesRegex(check),
                            MatchesRegex(log("VKSurface created")), MatchesRegex(log("Physical Device selected")),
                            MatchesRegex(log("GPU: llvmpipe .*; CPU \\(renders in software\\); Vulkan 1\\..*; "
                                             "driver llvmpipe Mesa .*")),
                            MatchesRegex(log("Queue Family Selected")), MatchesRegex(check),
                            MatchesRegex(log("Logical Device and Queue Selected")), MatchesRegex(check),
                            MatchesRegex(log("Swapchain Created"))));
    EXPECT_FALSE(hasValidationMessage(bootstrapped.frameworkOutput)) << bootstrapped.frameworkOutput;
    // Shut down by hand and not left to the destructor, so that messages about objects destroyed
    // late or never can still be checked.
    const std::string shutdownOutput = bootstrapped.shutdown();
    EXPECT_FALSE(hasValidationMessage(shutdownOutput)) << shutdownOutput;
}

// Points the loader's explicit-layer search at an empty folder for the life of the guard.
struct HiddenExplicitLayers {
    // The folder member is constructed before this body runs, so its path exists when the loader
    // is pointed at it.
    HiddenExplicitLayers() {
        setenv("VK_LAYER_PATH", folder.path().c_str(), 1);
    }
    ~HiddenExplicitLayers() {
        unsetenv("VK_LAYER_PATH");
    }
    // Holds no layer manifests, so a search of it finds nothing. It is destroyed only after the
    // destructor has unset the variable.
    const TemporaryFolder folder{"fennick-no-layers-"};
};

TEST(BootstrapVulkan, WithoutTheValidationLayerTheSameStagesAreLoggedAndNothingMentionsIt) {
    // Has to come before the layer query and the bootstrap, and has to outlive both, because the
    // loader looks at the variable when it searches for layers.
    HiddenExplicitLayers hidden;
    std::vector<const char*> layers;
    addInstanceLayerIfSupported("VK_LAYER_KHRONOS_validation", layers);
    // Makes sure that the layer is really hidden. Otherwise the rest would only repeat the test
    // with the layer present.
    ASSERT_THAT(layers, IsEmpty());

    BootstrappedWindow bootstrapped(800, 800);
    const std::vector<std::string> lines = linesOf(bootstrapped.bootstrapOutput);
    // Four status checks and seven stage messages, the same count as in the ordered list above. An
    // ASSERT, because lines.back() needs a list that is not empty.
    ASSERT_EQ(lines.size(), 11u) << bootstrapped.bootstrapOutput;
    EXPECT_THAT(lines.back(), MatchesRegex(literalLogLine("LOG", "Swapchain Created", "Main")));
    // HasSubstr respects case, so the lower-case word and the upper-case prefix of layer names
    // need a check each.
    EXPECT_THAT(bootstrapped.bootstrapOutput, Not(HasSubstr("layer")));
    EXPECT_THAT(bootstrapped.bootstrapOutput, Not(HasSubstr("VK_LAYER")));
}

TEST(BootstrapVulkan, LavapipeGivesAnSrgbSwapchainThatCanBeCopiedAndSynchronization2) {
    BootstrappedWindow bootstrapped(800, 800);
    const VulkanContext& context = bootstrapped.context;
    EXPECT_EQ(context.surfaceFormat.format, VK_FORMAT_B8G8R8A8_SRGB);
    EXPECT_EQ(context.surfaceFormat.colorSpace, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);
    // An exact comparison: the transfer source bit, which copying from the images needs, has to be
    // there, and no further usage may be.
    EXPECT_EQ(context.swapchainUsage,
              static_cast<VkImageUsageFlags>(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
    EXPECT_GE(context.swapchainImages.size(), 3u) << "the surface's minImageCount";
    // Set by the real bootstrap through the global state. The flag and the entry point are checked
    // together because one is of no use without the other.
    EXPECT_TRUE(synchronization2Enabled);
    EXPECT_NE(cmdPipelineBarrier2, nullptr);
    EXPECT_NE(context.depthImage, VK_NULL_HANDLE);
}

TEST(BootstrapVulkan, TheSettingsSizeGivesSwapchainAndDepthImageOfThatSize) {
    // The sides differ, so a mix-up of width and height would show.
    BootstrappedWindow bootstrapped(1024, 600);
    const VulkanContext& context = bootstrapped.context;
    EXPECT_EQ(context.swapchainExtent.width, 1024u);
    EXPECT_EQ(context.swapchainExtent.height, 600u);

    // A depth image of another size, or with more than the one mip level that is rendered to, would need
    // another amount of memory than this reference of 1024 x 600.
    EXPECT_EQ(context.depthFormat, VK_FORMAT_D32_SFLOAT);
    // Vulkan has no call that returns the size of an existing image. The test therefore creates a
    // second image with the expected properties on the same device and compares how much memory
    // each one needs.
    VkImageCreateInfo reference{};
    reference.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    reference.imageType = VK_IMAGE_TYPE_2D;
    reference.format = VK_FORMAT_D32_SFLOAT;
    reference.extent = {1024, 600, 1};
    reference.mipLevels = 1;
    reference.arrayLayers = 1;
    reference.samples = VK_SAMPLE_COUNT_1_BIT;
    reference.tiling = VK_IMAGE_TILING_OPTIMAL;
    reference.usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    VkImage referenceImage = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateImage(context.device, &reference, nullptr, &referenceImage), VK_SUCCESS);
    VkMemoryRequirements expected{};
    VkMemoryRequirements actual{};
    // The requirements can be asked for as soon as an image exists, so the reference never needs
    // memory of its own.
    vkGetImageMemoryRequirements(context.device, referenceImage, &expected);
    vkGetImageMemoryRequirements(context.device, context.depthImage, &actual);
    // Destroyed before the comparison, since the numbers are already copied, and well before the
    // bootstrapped window destroys the device.
    vkDestroyImage(context.device, referenceImage, nullptr);
    EXPECT_EQ(actual.size, expected.size);

    // The framework's framebuffers of 1024 x 600 accept both attachments without a validation message.
    EXPECT_FALSE(hasValidationMessage(bootstrapped.frameworkOutput)) << bootstrapped.frameworkOutput;
}
// A window that changed size gets a swapchain, depth image and framebuffers of the new size with one log
// line, and a frame on them draws without a validation message.
TEST(RecreateSwapchain, FollowsTheWindowToItsNewSize) {
    BootstrappedWindow bootstrapped(800, 800);
    // On X11 this is only a request to the window manager, so the new size is not in force when
    // the call returns.
    glfwSetWindowSize(bootstrapped.window, 1000, 640);
    int width = 0;
    int height = 0;
    // Waits until the framebuffer has the new size, for at most 200 rounds of 0.01 s, about two
    // seconds. An event ends a round early, and the loop stops as soon as both sides match.
    for (int attempt = 0; attempt < 200 && (width != 1000 || height != 640); ++attempt) {
        glfwWaitEventsTimeout(0.01);
        glfwGetFramebufferSize(bootstrapped.window, &width, &height);
    }
    ASSERT_EQ(width, 1000);
    ASSERT_EQ(height, 640);

    OutputCapture capture;
    // The size and the capabilities come from one query, so the swapchain below is built from a
    // consistent picture of the surface.
    const SurfaceSize surface = querySurfaceSize(bootstrapped.context, bootstrapped.window);
    const VkExtent2D extent = surface.extent;
    // Goes through the same decision as a running program. The request is set and 1000 x 640
    // differs from the current 800 x 800, so the answer has to be Recreate before anything is
    // replaced.
    ASSERT_EQ(chooseSwapchainStep(true, kstSwapchainNeedsRecreation(), extent, bootstrapped.context.swapchainExtent),
              SwapchainStep::Recreate);
    replaceSwapchain(bootstrapped.context, surface.capabilities, extent, true);
    // The four framework calls have to stay in this order: acquire an image, begin recording, end
    // it, present. An image has to be acquired before it can be recorded for, which is why the
    // check in between is an ASSERT.
    kstWaitForNextSwapchainImage();
    ASSERT_TRUE(kstSwapchainImageAcquired());
    kstStartRecordingCommands();
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    // Lets the device finish the submitted frame while output is still captured, and before
    // anything the frame uses is destroyed.
    vkDeviceWaitIdle(bootstrapped.context.device);
    const std::string output = capture.finish();

    EXPECT_EQ(extent.width, 1000u);
    EXPECT_EQ(extent.height, 640u);
    EXPECT_EQ(bootstrapped.context.swapchainExtent.width, 1000u);
    EXPECT_EQ(bootstrapped.context.swapchainExtent.height, 640u);
    // The capture also holds lines of the recreation and the frame, so Contains looks for this one
    // among them.
    EXPECT_THAT(linesOf(output), Contains(MatchesRegex(literalLogLine("LOG", "Swapchain recreated at 1000 x 640", "Main"))));
    EXPECT_FALSE(kstSwapchainNeedsRecreation()) << "the new swapchain matches the window";
    EXPECT_FALSE(hasValidationMessage(output)) << output;
    // The replaced swapchain, depth image and framebuffers must have been destroyed too; a
    // leftover object would be reported by the validation layer when the device goes.
    const std::string shutdownOutput = bootstrapped.shutdown();
    EXPECT_FALSE(hasValidationMessage(shutdownOutput)) << shutdownOutput;
}
}  // namespace
