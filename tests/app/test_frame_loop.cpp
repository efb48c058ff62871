// The frame loop itself, on a real window under the suite's private X server. Rendering is not
// configured here, so each frame is the game logic alone.
#include "app/frame_loop.h"

#include "app/key_table.h"

#include "enemy/script_folder.h"
#include "game/field_fixture.h"
#include "support/glfw_start.h"
#include "support/output_capture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <mxt.h>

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
        installWindowInput(window, input);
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

    // The loop with no rendering and no swapchain.
    FrameStatistics runLoop(const FrameLoopOptions& options) {
        return runFrameLoop(FrameLoopParts{window, input, game(), switches, renderer}, options);
    }

    GLFWwindow* window = nullptr;
    WindowInput input;
    RenderSwitches switches;
    FrameRenderer renderer;
    std::optional<ScriptFolder> folder;
};

TEST_F(FrameLoopOnAWindow, WindowThatShouldCloseRunsNoFrame) {
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    const FrameStatistics statistics = runLoop({});
    EXPECT_TRUE(statistics.frameMilliseconds.empty());
    EXPECT_EQ(enemyControllers()[0]->velocityX, 0.0f);
}

TEST_F(FrameLoopOnAWindow, LoopRunsTheFramesAskedForAndTimesEach) {
    FrameLoopOptions options;
    options.maxFrames = 3;
    const FrameStatistics statistics = runLoop(options);
    EXPECT_EQ(statistics.frameMilliseconds.size(), 3u);
    EXPECT_EQ(statistics.acquireWaitMilliseconds.size(), 3u);
    for (double milliseconds : statistics.frameMilliseconds) {
        EXPECT_GT(milliseconds, 0.0);
    }
}

TEST_F(FrameLoopOnAWindow, ScreenshotRunEndsAfterTheFirstFrame) {
    FrameLoopOptions options;
    options.takeScreenshot = true;
    EXPECT_EQ(runLoop(options).frameMilliseconds.size(), 1u);
}

// The first step covers the time since the world was created.
TEST_F(FrameLoopOnAWindow, FirstFrameMeasuresTimeFromTheStartOfTheWorld) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    FrameLoopOptions options;
    options.maxFrames = 1;
    runLoop(options);
    EXPECT_GE(enemyControllers()[0]->velocityX, 0.2f);
    EXPECT_LT(enemyControllers()[0]->velocityX, 0.5f);
}

// The sound listens from the camera of the follow view, which looks along -z, and hears every tackler.
TEST_F(FrameLoopOnAWindow, TheSoundHearsTheFrameFromTheCamera) {
    play().playerPosition = glm::vec3(2.0f, -0.5f, -10.0f);
    play().paused = true;
    events().push_back({GameEventKind::Tackle, play().playerPosition, 0});
    const HeardFrame frame = heardFrameOf(game(), 0.25f);
    const glm::vec3 eye = mxtComputeFollowView(play().playerPosition, glm::mat4(1.0f)).eye;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(frame.listener.position[axis], eye[axis], 1e-5f) << axis;
        EXPECT_NEAR(frame.listener.forward[axis], glm::vec3(0.0f, 0.0f, -1.0f)[axis], 1e-5f) << axis;
        EXPECT_NEAR(frame.listener.up[axis], glm::vec3(0.0f, 1.0f, 0.0f)[axis], 1e-5f) << axis;
    }
    ASSERT_EQ(frame.tacklerPositions.size(), 40u);
    EXPECT_EQ(frame.tacklerPositions[5], tackler(5).position);
    ASSERT_NE(frame.events, nullptr);
    EXPECT_EQ(frame.events->size(), 1u);
    EXPECT_TRUE(frame.paused);
    EXPECT_EQ(frame.deltaSeconds, 0.25f);
}

// While paused no script runs and nothing moves, however long the frames take.
TEST_F(FrameLoopOnAWindow, PausedLoopMovesNothing) {
    moveBody(tackler(5), 0.0f, 5.0f, -40.0f);
    player().rigidBody->setLinearVelocity(btVector3(0, 0, -10));
    play().paused = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FrameLoopOptions options;
    options.maxFrames = 3;
    runLoop(options);
    EXPECT_EQ(enemyControllers()[0]->velocityX, 0.0f) << "a tackler script ran";
    btTransform transform;
    player().rigidBody->getMotionState()->getWorldTransform(transform);
    EXPECT_EQ(transform.getOrigin(), btVector3(0, 0, 0));
    EXPECT_EQ(player().rigidBody->getLinearVelocity(), btVector3(0, 0, -10)) << "the control ran";
    EXPECT_EQ(tackler(5).rigidBody->getWorldTransform().getOrigin(), btVector3(0, 5, -40)) << "physics ran";
    EXPECT_TRUE(play().paused);
}

// A new play asked for by the key callback starts inside the loop, paused or not, and unpauses.
TEST_F(FrameLoopOnAWindow, NewPlayAskedForStartsInTheLoop) {
    moveBody(player(), 3.0f, 0.2f, -50.0f);
    play().paused = true;
    input.commands = {Command::NewPlay, Command::NewPlay};
    FrameLoopOptions options;
    options.maxFrames = 1;
    OutputCapture capture;
    runLoop(options);
    const std::string output = capture.finish();
    EXPECT_EQ(output.find("New play"), output.rfind("New play")) << "two requests in one poll start one play";
    EXPECT_NE(output.find("New play"), std::string::npos);
    EXPECT_FALSE(play().paused);
    EXPECT_TRUE(input.commands.empty());
    btTransform transform;
    player().rigidBody->getMotionState()->getWorldTransform(transform);
    EXPECT_EQ(transform.getOrigin(), btVector3(0, 0, 0));
}
// Each frame starts with an empty event list, so what reads it after the step sees that frame's events only.
TEST_F(FrameLoopOnAWindow, EventsLastOneFrame) {
    moveBody(player(), 0.0f, 0.2f, -105.0f);
    FrameLoopOptions options;
    options.maxFrames = 1;
    OutputCapture capture;
    // A frame shorter than a physics sub-step finds no contact yet.
    for (int frame = 0; frame < 100 && !play().touchdownReached; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        runLoop(options);
    }
    const GameEventList touchdownFrame = events();
    runLoop(options);
    capture.finish();
    ASSERT_EQ(touchdownFrame.size(), 1u);
    EXPECT_EQ(touchdownFrame[0].kind, GameEventKind::Touchdown);
    EXPECT_TRUE(events().empty()) << "the touchdown was reported again";
    EXPECT_TRUE(play().touchdownReached);
}

// Commands queued by the callbacks are applied in the frame that polled them: Quit ends the loop after it.
TEST_F(FrameLoopOnAWindow, QueuedQuitEndsTheLoopAfterThatFrame) {
    input.commands = {Command::ToggleWireframe, Command::Quit};
    EXPECT_EQ(runLoop({}).frameMilliseconds.size(), 1u);
    EXPECT_TRUE(glfwWindowShouldClose(window));
    EXPECT_EQ(switches.wireframeMode, 1);
}
}  // namespace
