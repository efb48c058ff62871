#include "core/window_callback_errors.h"

#include "core/window_system_exit.h"

namespace {
int callbackDepth = 0;             // callbacks chain into each other, so this counts nesting
std::exception_ptr keptError;      // the first error of the callbacks since the last raise
}  // namespace

bool insideWindowCallback() { return callbackDepth > 0; }

void enterWindowCallback() noexcept { ++callbackDepth; }

void leaveWindowCallback(std::exception_ptr error) noexcept {
    --callbackDepth;
    if (error && !keptError) {
        keptError = error;
    }
}

void raiseWindowCallbackError() {
    if (!keptError) {
        return;
    }
    const std::exception_ptr error = keptError;
    keptError = nullptr;
    terminateWindowSystemAfterError();
    std::rethrow_exception(error);
}
