/*
 * Holds the shared synchronization2 state and turns Vulkan result codes into log lines or fatal
 * errors.
 */
#include "mxt.h"

#include "core/log.h"

#include <string>

bool synchronization2Enabled = false;
PFN_vkCmdPipelineBarrier2KHR cmdPipelineBarrier2 = nullptr;

// Clears the flag and the function pointer together, so neither outlasts the other.
void resetSynchronization2State() {
    synchronization2Enabled = false;
    cmdPipelineBarrier2 = nullptr;
}

bool checkVulkanResult(VkResult result, std::string_view source, int line) {
    // Vulkan errors are negative; positive codes such as VK_SUBOPTIMAL_KHR count as success.
    if (result < 0) {
        writeLogLine(LogTag::Error, source,
                     std::string("Vulkan operation was not successful with error code ") + kstResultToString(result),
                     line);
        return false;
    }
    writeLogLine(LogTag::Check, source, std::string("Vulkan operation returned status code: ") + kstResultToString(result),
                 line);
    return true;
}

void mxtRequireVulkanSuccess(VkResult result, std::string_view call, std::string_view source, int line) {
    if (result < 0) {
        fatalError(source, std::string(call) + " failed with " + kstResultToString(result), line);
    }
}

// Logs the result first, successes included, then raises the fatal error for a negative one.
void mxtCheckAndRequireVulkanSuccess(VkResult result, std::string_view call, std::string_view source, int line) {
    checkVulkanResult(result, source, line);
    mxtRequireVulkanSuccess(result, call, source, line);
}
