#include "framework_state.h"

// Never destroyed: after a fatal error the process ends with the state still full, and at exit the validation
// layer and the driver may already be unloaded, so no destructor may call into Vulkan then. An orderly
// shutdown releases everything through kstDestroyFramework and the destroy functions.
KstFrameworkState& kstState = *new KstFrameworkState;

void kstRequireInitialized(const char* message) {
    if (!kstState.initialized) {
        KST_ERROR(message);
    }
}
