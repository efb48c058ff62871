// The frame loop itself, on a real window under the suite's private X server. Rendering is not
// configured here, so each frame is the game logic alone.
#include "app/frame_loop.h"

#include "enemy/script_folder.h"
#include "game/field_fixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {
class FrameLoopOnAWindow : public FieldTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(glfwInit());
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(320, 240, "Fennick", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Every tackler reports the time step it was given as its x velocity.
        folder.emplace("function Update_enemy(dt) set_enemy_position(dt, 0) end");
        buildField();
    }
    void TearDown() override {
        FieldTest::TearDown();
        folder.reset();
        glfwDestroyWindow(window);
        glfwTerminate();
    }

    GLFWwindow* window = nullptr;
    std::optional<ScriptFolder> folder;
};

TEST_F(FrameLoopOnAWindow, WindowThatShouldCloseRunsNoFrame) {
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    const FrameStatistics statistics = runFrameLoop(window, enemyControllers, {});
    EXPECT_TRUE(statistics.frameMilliseconds.empty());
    EXPECT_EQ(enemyControllers[0]->velocityX, 0.0f);
}

TEST_F(FrameLoopOnAWindow, LoopRunsTheFramesAskedForAndTimesEach) {
    FrameLoopOptions options;
    options.maxFrames = 3;
    const FrameStatistics statistics = runFrameLoop(window, enemyControllers, options);
    EXPECT_EQ(statistics.frameMilliseconds.size(), 3u);
    EXPECT_EQ(statistics.acquireWaitMilliseconds.size(), 3u);
    for (double milliseconds : statistics.frameMilliseconds) {
        EXPECT_GT(milliseconds, 0.0);
    }
}

TEST_F(FrameLoopOnAWindow, ScreenshotRunEndsAfterTheFirstFrame) {
    FrameLoopOptions options;
    options.takeScreenshot = true;
    EXPECT_EQ(runFrameLoop(window, enemyControllers, options).frameMilliseconds.size(), 1u);
}

// The first step covers the time since the world was created.
TEST_F(FrameLoopOnAWindow, FirstFrameMeasuresTimeFromTheStartOfTheWorld) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    FrameLoopOptions options;
    options.maxFrames = 1;
    runFrameLoop(window, enemyControllers, options);
    EXPECT_GE(enemyControllers[0]->velocityX, 0.2f);
    EXPECT_LT(enemyControllers[0]->velocityX, 0.5f);
}
}  // namespace
