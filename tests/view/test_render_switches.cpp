/*
 * Feeds lists of key events to handleGameKey and compares the render switches they leave behind.
 * The switches live outside the fixture and outlast a test, so they are reset before and after
 * each test and before each table row. Escape and the callback installation are checked on the
 * GLFW window itself.
 */
#include "view/render_switches.h"

#include "support/glfw_start.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

namespace {
struct KeyEvent {
    int key;
    int action;
    int mods = 0;
};

struct Switches {
    int wireframe;
    int cull;
    bool normals;
    bool texcoords;
    bool operator==(const Switches&) const = default;
};

// A real (hidden) window, because Escape acts on the window itself.
class GameKeys : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(startGlfw());
        // Hints affect only windows created later, so they come before glfwCreateWindow;
        // GLFW_NO_API leaves out an OpenGL context.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(64, 64, "keys", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        resetRenderSwitches();
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp fails, and then there may be no window to
        // destroy.
        if (window != nullptr) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
        resetRenderSwitches();
    }

    // Sends the events in order and does not reset first, so successive calls build on each
    // other's switches.
    Switches play(const std::vector<KeyEvent>& events) {
        for (const KeyEvent& event : events) {
            handleGameKey(window, event.key, 0, event.action, event.mods);
        }
        return {wireframeMode, cullModeIndex, showNormals, showTexcoords};
    }

    GLFWwindow* window = nullptr;
};

TEST_F(GameKeys, SwitchesChangeOnReleaseOnly) {
    const struct {
        const char* what;
        std::vector<KeyEvent> events;
        Switches expected;
    } cases[] = {
        {"press and repeat change nothing", {{GLFW_KEY_F2, GLFW_PRESS}, {GLFW_KEY_F2, GLFW_REPEAT}}, {0, 0, false, false}},
        {"F1 release toggles wireframe", {{GLFW_KEY_F1, GLFW_PRESS}, {GLFW_KEY_F1, GLFW_RELEASE}}, {1, 0, false, false}},
        {"two F1 releases fill again", {{GLFW_KEY_F1, GLFW_RELEASE}, {GLFW_KEY_F1, GLFW_RELEASE}}, {0, 0, false, false}},
        {"F2 culls back faces first", {{GLFW_KEY_F2, GLFW_RELEASE}}, {0, 1, false, false}},
        {"F2 then front faces", {{GLFW_KEY_F2, GLFW_RELEASE}, {GLFW_KEY_F2, GLFW_RELEASE}}, {0, 2, false, false}},
        {"three F2 releases come back to none",
         {{GLFW_KEY_F2, GLFW_RELEASE}, {GLFW_KEY_F2, GLFW_RELEASE}, {GLFW_KEY_F2, GLFW_RELEASE}},
         {0, 0, false, false}},
        {"N and T invert their flags", {{GLFW_KEY_N, GLFW_RELEASE}, {GLFW_KEY_T, GLFW_RELEASE}}, {0, 0, true, true}},
        {"modifiers play no part", {{GLFW_KEY_N, GLFW_RELEASE, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL}}, {0, 0, true, false}},
        {"other keys are ignored",
         {{GLFW_KEY_W, GLFW_RELEASE}, {GLFW_KEY_F5, GLFW_RELEASE}, {GLFW_KEY_F3, GLFW_RELEASE}, {GLFW_KEY_UNKNOWN, GLFW_RELEASE}},
         {0, 0, false, false}},
    };
    for (const auto& c : cases) {
        // Without this, one row's switches would leak into the next: the cull index of 1 left by a
        // single F2 would become 2.
        resetRenderSwitches();
        EXPECT_EQ(play(c.events), c.expected) << c.what;
    }
    EXPECT_FALSE(glfwWindowShouldClose(window));
}

TEST_F(GameKeys, EscapeClosesTheWindowOnRelease) {
    play({{GLFW_KEY_ESCAPE, GLFW_PRESS}, {GLFW_KEY_ESCAPE, GLFW_REPEAT}});
    EXPECT_FALSE(glfwWindowShouldClose(window));
    play({{GLFW_KEY_ESCAPE, GLFW_RELEASE}});
    EXPECT_TRUE(glfwWindowShouldClose(window));
}

TEST_F(GameKeys, InstallMakesTheGameHandlerTheKeyCallback) {
    installGameKeyCallback(window);
    // GLFW returns the callback being replaced, so clearing it reveals which one was installed.
    EXPECT_EQ(glfwSetKeyCallback(window, nullptr), &handleGameKey);
}
}  // namespace
