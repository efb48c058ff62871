#include "framework_state.h"

KstFrameworkState kstState;

void kstRequireInitialized(const char* message) {
    if (!kstState.initialized) {
        KST_ERROR(message);
    }
}
