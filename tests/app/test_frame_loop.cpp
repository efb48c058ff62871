// The frame loop itself, on a real window under the suite's private X server. Rendering is not
// configured here, so each frame is the game logic alone.
#include "app/frame_loop.h"

#include "enemy/script_folder.h"
#include "game/field_fixture.h"
#include "support/glfw_start.h"
#include "support/output_capture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {
class FrameLoopOnAWindow : public FieldTest {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(startGlfw());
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

// While paused no script runs and nothing moves, however long the frames take.
TEST_F(FrameLoopOnAWindow, PausedLoopMovesNothing) {
    moveBody(tackler(5), 0.0f, 5.0f, -40.0f);
    player().rigidBody->setLinearVelocity(btVector3(0, 0, -10));
    gamePaused = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FrameLoopOptions options;
    options.maxFrames = 3;
    runFrameLoop(window, enemyControllers, options);
    EXPECT_EQ(enemyControllers[0]->velocityX, 0.0f) << "a tackler script ran";
    btTransform transform;
    player().rigidBody->getMotionState()->getWorldTransform(transform);
    EXPECT_EQ(transform.getOrigin(), btVector3(0, 0, 0));
    EXPECT_EQ(player().rigidBody->getLinearVelocity(), btVector3(0, 0, -10)) << "the control ran";
    EXPECT_EQ(tackler(5).rigidBody->getWorldTransform().getOrigin(), btVector3(0, 5, -40)) << "physics ran";
    EXPECT_TRUE(gamePaused);
}

// A new play asked for by the key callback starts inside the loop, paused or not, and unpauses.
TEST_F(FrameLoopOnAWindow, NewPlayAskedForStartsInTheLoop) {
    moveBody(player(), 3.0f, 0.2f, -50.0f);
    gamePaused = true;
    newPlayRequested = true;
    FrameLoopOptions options;
    options.maxFrames = 1;
    OutputCapture capture;
    runFrameLoop(window, enemyControllers, options);
    const std::string output = capture.finish();
    EXPECT_NE(output.find("New play"), std::string::npos);
    EXPECT_FALSE(gamePaused || newPlayRequested);
    btTransform transform;
    player().rigidBody->getMotionState()->getWorldTransform(transform);
    EXPECT_EQ(transform.getOrigin(), btVector3(0, 0, 0));
}
}  // namespace
