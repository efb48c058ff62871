/*
 * Starts a run in a fixed order, window, Vulkan, framework, and stores what the last two stages
 * print in separate strings. Teardown is the destruction of the run object, by shutdown() or the
 * destructor, whichever comes first; resetting the empty pointer again does nothing.
 */
#include "app/bootstrapped_window.h"

#include "support/output_capture.h"

#include <regex>
#include <string>

BootstrappedWindow::BootstrappedWindow(uint32_t width, uint32_t height, bool depthTest) {
    WindowSettings settings;
    settings.width = static_cast<int>(width);
    settings.height = static_cast<int>(height);
    run->startWindow(settings);
    window = run->window.handle;
    OutputCapture bootstrapCapture;
    try {
        run->startVulkan(width, height);
    } catch (...) {
        bootstrapOutput = bootstrapCapture.finish();
        throw;
    }
    bootstrapOutput = bootstrapCapture.finish();
    OutputCapture frameworkCapture;
    try {
        run->startFramework(depthTest);
    } catch (...) {
        frameworkOutput = frameworkCapture.finish();
        throw;
    }
    frameworkOutput = frameworkCapture.finish();
}

BootstrappedWindow::~BootstrappedWindow() { run.reset(); }

std::string BootstrappedWindow::shutdown() {
    OutputCapture capture;
    // Destroyed while the capture is active, so that teardown messages reach the returned text.
    // The context reference must not be used afterwards.
    run.reset();
    return capture.finish();
}

bool hasValidationMessage(const std::string& output) {
    // The layer's own logger writes "Validation Error: [ VUID-..." before a messenger exists; the
    // framework's messenger writes "messageIdNumber[".
    static const std::regex pattern("Validation (Error|Warning|Performance|Information)|VUID-|messageIdNumber\\[");
    // One match anywhere in the text is enough; empty text gives false.
    return std::regex_search(output, pattern);
}
