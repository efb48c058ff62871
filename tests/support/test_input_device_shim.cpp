// The input device shim's own check: GLFW, reading /dev/input through it, sees the scripted pad as a
// gamepad with its name, stick and buttons, and sees it plugged in and out. When this fails, GLFW reads
// input devices differently from what the shim shows it, and every test that plays with a pad fails too.
#include "support/glfw_start.h"
#include "support/scripted_pad.h"
#include "support/temporary_folder.h"

#include <linux/input.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {
constexpr const char* kShimMismatch =
    "GLFW does not see the scripted pad: it reads input devices differently from what "
    "tests/support/input_device_shim.c shows it, so the tests that play with a pad cannot work until the "
    "shim follows GLFW";

// Polls the window system's events until the condition holds, for at most a few seconds.
bool pollUntil(const std::function<bool()>& condition) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        glfwPollEvents();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

GLFWgamepadstate stateOf(int joystick) {
    GLFWgamepadstate state{};
    glfwGetGamepadState(joystick, &state);
    return state;
}

class InputDeviceShim : public testing::Test {
protected:
    void SetUp() override {
        setenv("FENNICK_TEST_INPUT_FOLDER", folder.path().c_str(), 1);
        pad.emplace(folder.path(), 0);
        ASSERT_NO_THROW(startGlfw());
    }
    void TearDown() override {
        glfwTerminate();
        pad.reset();
        unsetenv("FENNICK_TEST_INPUT_FOLDER");
    }

    TemporaryFolder folder{"fennick-pads-"};
    std::optional<ScriptedPad> pad;
};

TEST_F(InputDeviceShim, GlfwSeesTheScriptedPadAsAGamepadThatMovesAndPresses) {
    ASSERT_EQ(glfwJoystickPresent(GLFW_JOYSTICK_1), GLFW_TRUE) << kShimMismatch;
    ASSERT_EQ(glfwJoystickIsGamepad(GLFW_JOYSTICK_1), GLFW_TRUE) << kShimMismatch << " (no gamepad mapping)";
    EXPECT_STREQ(glfwGetGamepadName(GLFW_JOYSTICK_1), "Microsoft X-Box 360 pad") << kShimMismatch;
    EXPECT_NEAR(stateOf(GLFW_JOYSTICK_1).axes[GLFW_GAMEPAD_AXIS_LEFT_Y], 0.0f, 1e-3f) << kShimMismatch;

    pad->moveLeftStick(0.5f, -1.0f);
    EXPECT_TRUE(pollUntil([] { return stateOf(GLFW_JOYSTICK_1).axes[GLFW_GAMEPAD_AXIS_LEFT_Y] < -0.99f; }))
        << kShimMismatch << " (the stick does not move)";
    EXPECT_NEAR(stateOf(GLFW_JOYSTICK_1).axes[GLFW_GAMEPAD_AXIS_LEFT_X], 0.5f, 1e-3f) << kShimMismatch;
    for (const auto& [code, button] : {std::pair{BTN_SOUTH, GLFW_GAMEPAD_BUTTON_A},
                                       std::pair{BTN_START, GLFW_GAMEPAD_BUTTON_START},
                                       std::pair{BTN_SELECT, GLFW_GAMEPAD_BUTTON_BACK},
                                       std::pair{BTN_EAST, GLFW_GAMEPAD_BUTTON_B}}) {
        pad->setButton(code, true);
        EXPECT_TRUE(pollUntil([b = button] { return stateOf(GLFW_JOYSTICK_1).buttons[b] == GLFW_PRESS; }))
            << kShimMismatch << " (button " << button << " is not seen down)";
        pad->setButton(code, false);
        EXPECT_TRUE(pollUntil([b = button] { return stateOf(GLFW_JOYSTICK_1).buttons[b] == GLFW_RELEASE; }))
            << kShimMismatch << " (button " << button << " is not seen up)";
    }
}

TEST_F(InputDeviceShim, GlfwSeesPadsPluggedInAndOut) {
    ASSERT_EQ(glfwJoystickPresent(GLFW_JOYSTICK_1), GLFW_TRUE) << kShimMismatch;
    ScriptedPad second(folder.path(), 1);
    EXPECT_TRUE(pollUntil([] { return glfwJoystickIsGamepad(GLFW_JOYSTICK_2) == GLFW_TRUE; }))
        << kShimMismatch << " (a pad plugged in later is not seen)";
    pad->unplug();
    EXPECT_TRUE(pollUntil([] { return glfwJoystickPresent(GLFW_JOYSTICK_1) == GLFW_FALSE; }))
        << kShimMismatch << " (an unplugged pad is still seen)";
    EXPECT_EQ(glfwJoystickPresent(GLFW_JOYSTICK_2), GLFW_TRUE);
}
}  // namespace
