/*
 * Creates real GLFW windows from WindowSettings and asks GLFW what came out, then provokes a
 * failed window and a failed start to check the thrown text and the logged lines. Each test calls
 * initWindowSystem itself and leaves any window in the fixture's pointer, which TearDown destroys
 * before it terminates GLFW.
 */
#include "app/window.h"

#include "support/log_lines.h"
#include "support/output_capture.h"

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
using testing::ContainsRegex;

// Every test leaves GLFW terminated, as a finished run does.
class WindowSystem : public testing::Test {
protected:
    void TearDown() override {
        if (window != nullptr) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }
    GLFWwindow* window = nullptr;
};

TEST_F(WindowSystem, WindowHasTheConfiguredSizeNoClientApiAndCanBeResized) {
    initWindowSystem();
    window = createGameWindow(WindowSettings{640, 480, false, "Fennick test"});
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_CLIENT_API), GLFW_NO_API);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_RESIZABLE), GLFW_TRUE);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
}

TEST_F(WindowSystem, FullscreenWindowIsOnThePrimaryMonitor) {
    initWindowSystem();
    window = createGameWindow(WindowSettings{640, 480, true, "Fennick test"});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(glfwGetWindowMonitor(window), glfwGetPrimaryMonitor());
}

TEST_F(WindowSystem, WindowThatCannotBeCreatedIsFatal) {
    initWindowSystem();
    const CapturedCall call =
        captureCall([&] { window = createGameWindow(WindowSettings{0, 480, false, "Fennick test"}); });
    EXPECT_EQ(call.error, "No GLFW window created.") << "a window of width 0 was accepted";
    // The front is not anchored, so other output may come first, but the GLFW message must fill
    // one line and the fatal log line must follow it directly and end the output.
    EXPECT_THAT(call.output,
                ContainsRegex("GLFW error [0-9]+: [^\n]+\n" + literalLogLine("ERROR", "No GLFW window created.", "Main") + "\n$"));
}

// Scoped removal of DISPLAY: GLFW's X11 back end cannot start without it.
class DisplayHidden {
public:
    // The value is copied before unsetenv, which may invalidate the pointer from getenv. An unset
    // and an empty DISPLAY both save as an empty string, and the destructor then leaves the
    // variable unset.
    DisplayHidden() : saved_(std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "") { unsetenv("DISPLAY"); }
    ~DisplayHidden() {
        if (!saved_.empty()) {
            setenv("DISPLAY", saved_.c_str(), 1);
        }
    }
    // A copy would restore DISPLAY when it died, while the original was still meant to hide it.
    DisplayHidden(const DisplayHidden&) = delete;
    DisplayHidden& operator=(const DisplayHidden&) = delete;

private:
    std::string saved_;
};

TEST_F(WindowSystem, WindowSystemThatCannotStartIsFatalAndExplained) {
    const DisplayHidden hidden;
    const CapturedCall call = captureCall(initWindowSystem);
    EXPECT_EQ(call.error, "Failed to init GLFW") << "GLFW started without a display";
    EXPECT_THAT(call.output, ContainsRegex("^GLFW error [0-9]+: [^\n]*DISPLAY[^\n]*\n.*" +
                                           literalLogLine("ERROR", "Failed to init GLFW", "Main") + "\n$"));
}
}  // namespace
