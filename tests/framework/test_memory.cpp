/*
 * Tests the choice of memory types, the mip level counts, and the calls that create, fill and
 * destroy buffers and images with their own memory. The pure functions run on made-up values
 * without a device. Most of the rest runs in a fixture that starts the framework, and follows
 * resources through kstState.bufferRegistry and imageRegistry: creation adds an entry, copying
 * needs it to find the memory, destruction removes it. Misuse is listed as a table of calls; the
 * expected message must be raised and printed once.
 */
#include "memory_internal.h"
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/text_files.h"
#include "vulkan_test_fixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr VkMemoryPropertyFlags kDeviceLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags kHostVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
// Both bits together, so a type that is merely host-visible does not meet this requirement.
constexpr VkMemoryPropertyFlags kHostCoherent = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkDeviceSize kMiB = 1024 * 1024;

struct MadeUpType {
    VkMemoryPropertyFlags flags;
    VkDeviceSize heapSize;  // every type gets a heap of its own
};

// Type i points to heap i. Vulkan's structure holds 32 types but just 16 heaps, so a table must
// not have more than 16 rows.
VkPhysicalDeviceMemoryProperties memoryPropertiesWith(const std::vector<MadeUpType>& types) {
    VkPhysicalDeviceMemoryProperties properties{};
    properties.memoryTypeCount = static_cast<std::uint32_t>(types.size());
    properties.memoryHeapCount = static_cast<std::uint32_t>(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        properties.memoryTypes[i] = {types[i].flags, static_cast<std::uint32_t>(i)};
        properties.memoryHeaps[i] = {types[i].heapSize, 0};
    }
    return properties;
}

struct SelectionCase {
    const char* name;
    std::vector<MadeUpType> types;
    // Bit i stands for type i, as in VkMemoryRequirements::memoryTypeBits: 0b10 leaves only type
    // 1.
    std::uint32_t allowedTypes;
    VkMemoryPropertyFlags required;
    // Empty when no type is both allowed and has all required flags.
    std::optional<std::uint32_t> expected;
};

void PrintTo(const SelectionCase& selection, std::ostream* out) { *out << selection.name; }

class MemoryTypeSelection : public ::testing::TestWithParam<SelectionCase> {};

// Two filters come first, the allowed bits and the required flags; heap size decides only among
// what is left.
TEST_P(MemoryTypeSelection, PicksTheFirstLargestHeapAmongQualifyingTypes) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(kstSelectMemoryType(memoryPropertiesWith(c.types), c.allowedTypes, c.required), c.expected);
}

// In the first row type 0 has 8 GiB but lacks the coherent bit, so type 1 with 256 MiB is chosen.
// With equal heaps at 1 and 2 the answer is 1, so a later type must be strictly larger to replace
// an earlier one.
INSTANTIATE_TEST_SUITE_P(
    MadeUpTables, MemoryTypeSelection,
    ::testing::Values(
        // Writes to host-visible memory that is not coherent need a flush the copy never does.
        SelectionCase{"HostCoherentBufferSkipsALargerNonCoherentHeap",
                      {{kHostVisible, 8192 * kMiB}, {kHostCoherent, 256 * kMiB}}, 0b11, kHostCoherent, 1u},
        SelectionCase{"StrictlyLargerLaterHeapWins", {{kHostCoherent, 256 * kMiB}, {kHostCoherent, 4096 * kMiB}},
                      0b11, kHostCoherent, 1u},
        SelectionCase{"EqualHeapsKeepTheLowestIndex",
                      {{kDeviceLocal, 64 * kMiB}, {kHostCoherent, 256 * kMiB}, {kHostCoherent, 256 * kMiB}}, 0b111,
                      kHostCoherent, 1u},
        SelectionCase{"TypesOutsideTheAllowedBitsAreIgnored",
                      {{kHostCoherent, 4096 * kMiB}, {kHostCoherent, 256 * kMiB}}, 0b10, kHostCoherent, 1u},
        SelectionCase{"NoQualifyingTypeGivesNothing", {{kDeviceLocal, 4096 * kMiB}, {kHostVisible, 256 * kMiB}}, 0b11,
                      kHostCoherent, std::nullopt},
        SelectionCase{"NoAllowedTypeGivesNothing", {{kHostCoherent, 256 * kMiB}}, 0, kHostCoherent, std::nullopt},
        SelectionCase{"ImageRuleWantsDeviceLocal", {{kHostCoherent, 8192 * kMiB}, {kDeviceLocal, 256 * kMiB}}, 0b11,
                      kDeviceLocal, 1u},
        SelectionCase{"ImageRuleTakesTheLargerDeviceLocalHeap",
                      {{kDeviceLocal, 256 * kMiB}, {kDeviceLocal | kHostCoherent, 8192 * kMiB}}, 0b11, kDeviceLocal,
                      1u}),
    [](const ::testing::TestParamInfo<SelectionCase>& testCase) { return testCase.param.name; });

// The longer side counts, in either position, and halves are rounded down: 300, 150, 75, 37, 18,
// 9, 4, 2, 1 makes nine levels. 512 is 2 to the power of 9 and so has ten.
TEST(FullMipLevelCount, RunsDownToOneByOne) {
    EXPECT_EQ(kstFullMipLevelCount(512, 256), 10u);
    EXPECT_EQ(kstFullMipLevelCount(300, 200), 9u);
    EXPECT_EQ(kstFullMipLevelCount(1, 1), 1u);
    EXPECT_EQ(kstFullMipLevelCount(200, 300), 9u);
}

// Only level 0 of an attachment is rendered to; an image that is sampled or copied keeps its chain.
TEST(MipLevelCountFor, AnAttachmentThatIsNeverReadAsATextureHasOneLevel) {
    EXPECT_EQ(kstMipLevelCountFor(1024, 600, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT), 1u);
    // The sampled bit alone brings the full chain back: 1024 is 2 to the power of 10, which gives
    // eleven levels.
    EXPECT_EQ(kstMipLevelCountFor(1024, 600, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT),
              11u);
    EXPECT_EQ(kstMipLevelCountFor(1024, 600, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT), 11u);
}

const std::string kNotInitialized = "Framework not initialized. Ensure to invoke kstInitFramework beforehand!";
// The destroy functions give this text also when the framework never ran, as the table below
// expects.
const std::string kTornDown = "Framework not initialized. Ensure to not invoke kstDestroyFramework beforehand!";

TEST(MemoryFunctions, RaiseTheirNotInitialisedMessageBeforeInitialisation) {
    const std::array<std::byte, 4> data{};
    // Made-up but non-null, so the initialisation check has to be the one that answers and not the
    // null-handle check. No Vulkan call may ever see them.
    const VkBuffer someBuffer = reinterpret_cast<VkBuffer>(std::uintptr_t{0x10});
    const VkImage someImage = reinterpret_cast<VkImage>(std::uintptr_t{0x20});
    const std::vector<std::pair<std::function<void()>, std::string>> calls = {
        {[] { kstCreateHostCoherentBufferWithBackingMemory(64, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT); }, kNotInitialized},
        {[&] { kstCreateHostCoherentBufferFromData(data.data(), data.size(), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT); },
         kNotInitialized},
        {[&] { kstCopyDataIntoHostCoherentBuffer(someBuffer, 0, data.data(), data.size()); }, kNotInitialized},
        {[&] { kstCopyDataIntoHostCoherentBuffer(someBuffer, data.data(), data.size()); }, kNotInitialized},
        {[] { kstCreateDeviceLocalImageWithBackingMemory(64, 64, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_USAGE_SAMPLED_BIT, 1, 0); },
         kNotInitialized},
        {[&] { kstDestroyHostCoherentBufferAndItsBackingMemory(someBuffer); }, kTornDown},
        {[&] { kstDestroyImageAndItsBackingMemory(someImage); }, kTornDown},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const CapturedCall call = captureCall(calls[i].first);
        EXPECT_EQ(call.error, calls[i].second) << "call " << i;
        EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", calls[i].second, "Kestrel")),
                    ::testing::SizeIs(1));
    }
}

// Reads a registered buffer's bytes back through its own memory.
std::vector<unsigned char> readBuffer(vk::Device device, VkBuffer buffer, VkDeviceSize size) {
    // at() throws for a buffer without an entry, so this serves only buffers made through the
    // framework and not yet destroyed.
    const vk::DeviceMemory memory = *kstState.bufferRegistry.at(buffer).memory;
    // Vulkan forbids mapping memory that is already mapped, so this relies on the copy having
    // unmapped it. The memory is coherent, so no invalidate is needed before reading.
    const void* mapped = device.mapMemory(memory, 0, size);
    std::vector<unsigned char> bytes(size);
    std::memcpy(bytes.data(), mapped, size);
    device.unmapMemory(memory);
    return bytes;
}

class InitialisedFramework : public VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only; without this
        // check the setup would go on with no usable device.
        ASSERT_FALSE(HasFatalFailure());
        // Offscreen targets, because a framework error shuts the window system down.
        createRenderTargets({.kind = TargetKind::Offscreen});
        ASSERT_TRUE(initFramework());
    }
};

TEST_F(InitialisedFramework, CopyWithAnOffsetWritesOnlyItsBytes) {
    // New memory has undefined contents, so the zeros give every byte a known value to compare
    // with.
    const std::vector<unsigned char> zeros(128, 0);
    const VkBuffer buffer =
        kstCreateHostCoherentBufferFromData(zeros.data(), zeros.size(), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
    std::array<unsigned char, 16> pattern{};
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // 0xA0 to 0xAF: no value is zero and none repeats, so a missing or shifted byte shows up.
        pattern[i] = static_cast<unsigned char>(0xA0 + i);
    }
    kstCopyDataIntoHostCoherentBuffer(buffer, 64, pattern.data(), pattern.size());

    const std::vector<unsigned char> bytes = readBuffer(device, buffer, 128);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The 16 bytes from offset 64 fill 64 to 79; the bytes on both sides must still be zero.
        const unsigned char expected = (i >= 64 && i < 80) ? pattern[i - 64] : 0;
        ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
    kstCopyDataIntoHostCoherentBuffer(buffer, pattern.data(), 4);
    EXPECT_EQ(readBuffer(device, buffer, 4), std::vector<unsigned char>(pattern.begin(), pattern.begin() + 4));
    kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
}

TEST_F(InitialisedFramework, DestroyingABufferTwiceOnlyWarnsTheSecondTime) {
    const VkBuffer buffer = kstCreateHostCoherentBufferWithBackingMemory(64, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    OutputCapture firstCapture;
    kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
    const std::string first = firstCapture.finish();
    EXPECT_THAT(linesMatching(first, "WARNING: .*"), ::testing::IsEmpty());
    OutputCapture secondCapture;
    kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
    const std::string both = first + secondCapture.finish();
    // The search covers both outputs, so one match means one warning in total. It comes from the
    // second call, whose lookup finds no entry because the first removed it.
    EXPECT_THAT(linesMatching(both, "WARNING: .*"),
                ::testing::ElementsAre(::testing::MatchesRegex(literalLogLine(
                    "WARNING",
                    "VkDeviceMemory for the given VkBuffer not found. Are you sure that you have created "
                    "this buffer with kstCreateHostCoherentBufferWithBackingMemory(...)? Are you sure "
                    "that you haven't already destroyed this VkBuffer?",
                    "Kestrel"))));
    EXPECT_TRUE(kstState.bufferRegistry.empty());
}

TEST_F(InitialisedFramework, DestroyingAnImageTwiceOnlyWarnsTheSecondTime) {
    const VkImage image = kstCreateDeviceLocalImageWithBackingMemory(512, 256, VK_FORMAT_R8G8B8A8_UNORM,
                                                                     VK_IMAGE_USAGE_SAMPLED_BIT, 1, 0);
    OutputCapture capture;
    kstDestroyImageAndItsBackingMemory(image);
    kstDestroyImageAndItsBackingMemory(image);
    EXPECT_THAT(linesMatching(capture.finish(), "WARNING: .*"),
                ::testing::ElementsAre(::testing::MatchesRegex(literalLogLine(
                    "WARNING",
                    "VkDeviceMemory for the given VkImage not found. Are you sure that you have created "
                    "this buffer with kstCreateDeviceLocalImageWithBackingMemory(...)? Are you sure that "
                    "you haven't already destroyed this VkImage?",
                    "Kestrel"))));
}

// Resources made by plain Vulkan calls can still be destroyed through the framework.
TEST_F(InitialisedFramework, DestroyingAnUnregisteredBufferWarnsAndDestroysIt) {
    // Never entered in bufferRegistry and never given memory, so the framework finds only the
    // handle to destroy. The test does not destroy it itself.
    const vk::Buffer plain = device.createBuffer(vk::BufferCreateInfo({}, 64, vk::BufferUsageFlagBits::eVertexBuffer));
    OutputCapture capture;
    kstDestroyHostCoherentBufferAndItsBackingMemory(plain);
    EXPECT_THAT(linesMatching(capture.finish(), "WARNING: .*"), ::testing::SizeIs(1));
}

TEST_F(InitialisedFramework, CreatesACubeCompatibleTextureWithSixLayers) {
    // Vulkan requires a cube-compatible image to be square and to have at least six layers, hence
    // 64 by 64 and 6.
    const VkImage cube = kstCreateDeviceLocalImageWithBackingMemory(
        64, 64, VK_FORMAT_R8G8B8A8_UNORM,
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, 6,
        VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT);
    EXPECT_EQ(kstState.imageRegistry.count(cube), 1u);
    kstDestroyImageAndItsBackingMemory(cube);
    EXPECT_EQ(kstState.imageRegistry.count(cube), 0u);
}

struct MisuseCase {
    const char* name;
    // Takes the device as an argument, because the table exists before any fixture has made one.
    std::function<void(vk::Device)> call;
    std::string message;
};

void PrintTo(const MisuseCase& misuse, std::ostream* out) { *out << misuse.name; }

class MemoryMisuse : public InitialisedFramework, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(MemoryMisuse, RaisesAFrameworkError) {
    const CapturedCall call = captureCall([&] { GetParam().call(device); });
    EXPECT_EQ(call.error, GetParam().message);
    EXPECT_THAT(linesMatching(call.output, literalLogLine("ERROR", GetParam().message, "Kestrel")), ::testing::SizeIs(1));
}

const std::array<unsigned char, 16> kSixteenBytes{};

INSTANTIATE_TEST_SUITE_P(
    Calls, MemoryMisuse,
    ::testing::Values(
        MisuseCase{"CopyIntoNullBuffer",
                   [](vk::Device) { kstCopyDataIntoHostCoherentBuffer(VK_NULL_HANDLE, kSixteenBytes.data(), 16); },
                   "Invalid buffer handle passed to kstCopyDataIntoHostCoherentBuffer(...)"},
        MisuseCase{"CopyIntoAPlainVulkanBuffer",
                   [](vk::Device device) {
                       // Valid for Vulkan but absent from bufferRegistry, which is where the copy
                       // looks for the memory. The unique handle destroys the buffer when the
                       // raised error leaves the lambda.
                       const vk::UniqueBuffer plain = device.createBufferUnique(
                           vk::BufferCreateInfo({}, 64, vk::BufferUsageFlagBits::eVertexBuffer));
                       kstCopyDataIntoHostCoherentBuffer(*plain, kSixteenBytes.data(), 16);
                   },
                   "Couldn't find backing memory for the given VkBuffer => Can't copy data. Have you created the "
                   "buffer via kstCreateHostCoherentBufferWithBackingMemory(...)?"},
        // Writing past the buffer would run beyond the mapped memory.
        MisuseCase{"CopyPastTheEndOfTheBuffer",
                   [](vk::Device) {
                       const VkBuffer buffer =
                           kstCreateHostCoherentBufferWithBackingMemory(64, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
                       // 56 + 16 = 72, which is 8 bytes more than the buffer has.
                       kstCopyDataIntoHostCoherentBuffer(buffer, 56, kSixteenBytes.data(), 16);
                   },
                   "Can't copy 16 bytes to offset 56 of a buffer of 64 bytes passed to "
                   "kstCopyDataIntoHostCoherentBuffer(...)"},
        MisuseCase{"CopyFromAnOffsetBeyondTheBuffer",
                   [](vk::Device) {
                       const VkBuffer buffer =
                           kstCreateHostCoherentBufferWithBackingMemory(64, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
                       // The offset is the largest 64-bit value. Adding 16 would wrap round to 15
                       // and look as if it fitted into 64, so a check on the plain sum would let
                       // this copy through.
                       kstCopyDataIntoHostCoherentBuffer(buffer, ~VkDeviceSize{0}, kSixteenBytes.data(), 16);
                   },
                   "Can't copy 16 bytes to offset 18446744073709551615 of a buffer of 64 bytes passed to "
                   "kstCopyDataIntoHostCoherentBuffer(...)"},
        MisuseCase{"DestroyNullBuffer", [](vk::Device) { kstDestroyHostCoherentBufferAndItsBackingMemory(VK_NULL_HANDLE); },
                   "Invalid buffer handle passed to kstDestroyHostCoherentBufferAndItsBackingMemory(...)"},
        MisuseCase{"DestroyNullImage", [](vk::Device) { kstDestroyImageAndItsBackingMemory(VK_NULL_HANDLE); },
                   "Invalid image handle passed to kstDestroyImageAndItsBackingMemory(...)"},
        MisuseCase{"AllocateWithNoAllowedType",
                   [](vk::Device) {
                       // The fields are size 64, alignment 16 and no allowed type bits, so the
                       // search can't succeed. The message lists them as alignment, type bits,
                       // size: [16, 0, 64]; the 32 is the size asked for below.
                       const VkMemoryRequirements requirements{64, 16, 0};
                       kstAllocateDeviceMemory(32, requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
                   },
                   "ERROR: Couldn't find suitable memory of size[32] and requirements[16, 0, 64]"},
        MisuseCase{"DestroyBufferAfterTeardown",
                   [](vk::Device) {
                       const VkBuffer buffer =
                           kstCreateHostCoherentBufferWithBackingMemory(64, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
                       // Ends the framework while the buffer is still registered; the destroy call
                       // must then refuse by the framework's state, whatever the handle.
                       kstDestroyFramework();
                       kstDestroyHostCoherentBufferAndItsBackingMemory(buffer);
                   },
                   kTornDown}),
    [](const ::testing::TestParamInfo<MisuseCase>& testCase) { return testCase.param.name; });

TEST_F(InitialisedFramework, AllocatedMemoryHasTheLargerSizeAndIsLeftToTheCaller) {
    const vk::UniqueBuffer buffer =
        device.createBufferUnique(vk::BufferCreateInfo({}, 100, vk::BufferUsageFlagBits::eUniformBuffer));
    const VkMemoryRequirements requirements = device.getBufferMemoryRequirements(*buffer);
    // Asks for 1 byte where the buffer needs at least 100. The larger of the two must be
    // allocated, or the bind that follows would break Vulkan's size rule.
    const VkDeviceMemory memory = kstAllocateDeviceMemory(
        1, requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    ASSERT_NE(memory, VK_NULL_HANDLE);
    device.bindBufferMemory(*buffer, memory, 0);
    // Memory allocated this way is not entered in the registry, so no destroy function of the
    // framework would free it; the test does so itself.
    EXPECT_TRUE(kstState.bufferRegistry.empty());
    device.freeMemory(memory);
}

}  // namespace
