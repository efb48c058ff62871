/*
 * Drains a scene descriptor pool on a lavapipe device until an allocation fails, then checks the
 * reported error, the number of sets that fitted and the last log lines. A Vulkan callback puts
 * validation messages into one process-wide list, which the test expects to find empty at the end.
 */
#include "scene/descriptors.h"
#include "support/lavapipe_device.h"
#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using testing::ContainsRegex;

// A function-local static, since the callback is a free function that ignores its user data.
std::vector<std::string>& validationMessages() {
    static std::vector<std::string> messages;
    return messages;
}

VKAPI_ATTR VkBool32 VKAPI_CALL recordValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT /*severity*/,
                                                       VkDebugUtilsMessageTypeFlagsEXT /*types*/,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                       void* /*userData*/) {
    // Copies the text, because the callback data is valid only during the call.
    validationMessages().emplace_back(data->pMessage);
    // VK_FALSE lets the Vulkan call that raised the message carry on.
    return VK_FALSE;
}

// The scene's own pool and layout on lavapipe, with the validation layer watching.
struct ScenePool {
    ScenePool() : lavapipe(options()) {
        pool = createSceneDescriptorPool(lavapipe.device);
        layout = createObjectDescriptorSetLayout(lavapipe.device, objectDescriptorSetLayoutBindings());
    }
    ~ScenePool() {
        // This body runs before the members are destroyed, so the device still exists here.
        vkDestroyDescriptorSetLayout(lavapipe.device, layout, nullptr);
        vkDestroyDescriptorPool(lavapipe.device, pool.handle, nullptr);
    }
    ScenePool(const ScenePool&) = delete;
    ScenePool& operator=(const ScenePool&) = delete;

    static LavapipeOptions options() {
        // Runs while the device member is being initialised, so messages from device creation are
        // kept and those of earlier tests are not.
        validationMessages().clear();
        LavapipeOptions chosen;
        chosen.withWindow = false;
        chosen.withValidation = true;
        chosen.messengerCallback = &recordValidationMessage;
        return chosen;
    }

    LavapipeDevice lavapipe;
    SceneDescriptorPool pool;
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
};

TEST(AllocateDescriptorSet, AnExhaustedPoolIsFatalWithTheAllocationMessage) {
    ScenePool scene;
    int allocated = 0;
    const CapturedCall call = captureCall([&] {
        // The bound ends the loop even if no allocation fails; a failing call leaves the counter
        // untouched.
        for (int set = 0; set <= 400; ++set) {
            allocateDescriptorSet(scene.lavapipe.device, scene.pool, scene.layout);
            ++allocated;
        }
    });
    const std::string message = "Allocating a new descriptor set from the given pool and of the given layout failed.";
    EXPECT_EQ(call.error, message);
    // Lavapipe would go on allocating: the pool's 400 uniform-buffer descriptors hold 133 sets of three.
    EXPECT_EQ(allocated, 133);
    EXPECT_THAT(call.output, ContainsRegex(literalLogLine(
                                 "ERROR", "Vulkan operation was not successful with error code VK_ERROR_OUT_OF_POOL_MEMORY",
                                 "Main") + "\n" + literalLogLine("ERROR", message, "Main") + "\n$"));
    // The message is evaluated just on failure, when front() has an element.
    EXPECT_TRUE(validationMessages().empty()) << validationMessages().front();
}
}  // namespace
