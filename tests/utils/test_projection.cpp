/*
 * Checks the perspective matrix and the follow camera by comparing matrix entries and by
 * projecting points through them. The projection must suit Vulkan's clip space, with depth from 0
 * to 1 and y pointing down. The follow view is tested first through its eye and view matrix, then
 * through the combined matrix that places the runner on screen.
 */
#include <mxt.h>

#include <gtest/gtest.h>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

// The field of view is 60 degrees vertically, with the near plane at 0.1 and the far plane at 100;
// the tests' expected numbers depend on these values.
glm::mat4 defaultProjection(float width, float height) {
    return mxtCreatePerspectiveProjection(60.0f * kDegreesToRadians, width / height, 0.1f, 100.0f);
}

// Projects a view-space point and divides by w.
glm::vec3 toNormalizedDevice(const glm::mat4& projection, glm::vec3 viewPoint) {
    const glm::vec4 clip = projection * glm::vec4(viewPoint, 1.0f);
    return glm::vec3(clip) / clip.w;
}

TEST(PerspectiveProjection, DefaultCameraGivesTheKnownEntriesAndZerosElsewhere) {
    const glm::mat4 projection = defaultProjection(800.0f, 800.0f);
    glm::mat4 expected(0.0f);
    // 1.7320509 is 1 / tan(30°), half the field of view; it is negated for y to point down. The
    // depth entries are 100 / (0.1 - 100) = -1.001001 and 0.1 * 100 / (0.1 - 100) = -0.1001001.
    // The -1 copies the negated view z into w for the divide.
    expected[0][0] = 1.7320509f;
    expected[1][1] = -1.7320509f;
    expected[2][2] = -1.001001f;
    expected[3][2] = -0.1001001f;
    expected[2][3] = -1.0f;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_FLOAT_EQ(projection[column][row], expected[column][row]) << "[" << column << "][" << row << "]";
        }
    }
}

TEST(PerspectiveProjection, AWiderWindowScalesOnlyTheHorizontalEntry) {
    const glm::mat4 square = defaultProjection(800.0f, 800.0f);
    const glm::mat4 wide = defaultProjection(1280.0f, 720.0f);
    // The aspect ratio divides the x scale only: 1.7320509 * 720 / 1280 is about 0.974.
    EXPECT_FLOAT_EQ(wide[0][0], square[0][0] * 720.0f / 1280.0f);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (column != 0 || row != 0) {
                EXPECT_EQ(wide[column][row], square[column][row]) << "[" << column << "][" << row << "]";
            }
        }
    }
}

TEST(PerspectiveProjection, NearMapsToDepthZeroFarToOneAndUpToTheTop) {
    const glm::mat4 projection = defaultProjection(800.0f, 800.0f);
    // The camera looks down negative z, so the near and far planes lie at z = -0.1 and z = -100.
    EXPECT_NEAR(toNormalizedDevice(projection, {0.0f, 0.0f, -0.1f}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(toNormalizedDevice(projection, {0.0f, 0.0f, -100.0f}).z, 1.0f, 1e-6f);
    // The framebuffer's y axis points down, so a point above the view axis gets a negative y.
    EXPECT_LT(toNormalizedDevice(projection, {0.0f, 1.0f, -5.0f}).y, 0.0f);
    EXPECT_GT(toNormalizedDevice(projection, {1.0f, 0.0f, -5.0f}).x, 0.0f);
}

TEST(FollowView, TheEyeSitsBehindAndAboveTheRunnerAndLooksDownTheField) {
    const glm::mat4 projection = defaultProjection(800.0f, 800.0f);
    const MxtFollowView atOrigin = mxtComputeFollowView({0.0f, 0.0f, 0.0f}, projection);
    EXPECT_EQ(atOrigin.eye, glm::vec3(0.0f, 0.025f, 0.15f));
    EXPECT_FLOAT_EQ(atOrigin.view[3][0], 0.0f);
    // Without rotation the view's translation is the negated eye position.
    EXPECT_FLOAT_EQ(atOrigin.view[3][1], -0.025f);
    EXPECT_FLOAT_EQ(atOrigin.view[3][2], -0.15f);
    const glm::vec4 eyeInView = atOrigin.view * glm::vec4(atOrigin.eye, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(eyeInView)), 0.0f, 1e-7f);

    // The camera never turns: the runner moved down the field and sideways only shifts the translation.
    const MxtFollowView moved = mxtComputeFollowView({3.0f, 1.0f, -40.0f}, projection);
    // The eye keeps its offset of 0.025 up and 0.15 back, so z is -40 + 0.15 = -39.85.
    EXPECT_EQ(moved.eye, glm::vec3(3.0f, 1.025f, -39.85f));
    EXPECT_EQ(glm::mat3(moved.view), glm::mat3(1.0f));
    const glm::vec4 runnerInView = moved.view * glm::vec4(3.0f, 1.0f, -40.0f, 1.0f);
    EXPECT_NEAR(runnerInView.x, 0.0f, 1e-5f);
    EXPECT_NEAR(runnerInView.y, -0.025f, 1e-5f);
    EXPECT_NEAR(runnerInView.z, -0.15f, 1e-5f);
}

TEST(FollowView, TheRunnerAppearsCentredBelowTheMiddleOfTheScreen) {
    const glm::vec3 runner(1.0f, 0.0f, -10.0f);
    const MxtFollowView followView = mxtComputeFollowView(runner, defaultProjection(1280.0f, 720.0f));
    const glm::vec4 clip = followView.viewProjection * glm::vec4(runner, 1.0f);
    const glm::vec3 device = glm::vec3(clip) / clip.w;
    EXPECT_NEAR(device.x, 0.0f, 1e-6f);
    // y = -1 is the top of the screen; the eye is above the runner, so he appears below the middle.
    EXPECT_NEAR(device.y, 1.7320509f * 0.025f / 0.15f, 1e-5f);
    EXPECT_GT(device.z, 0.0f);
    EXPECT_LT(device.z, 1.0f);
}
}  // namespace
