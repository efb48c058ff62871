// The key table and the commands it queues, on a real (hidden) window, because Quit acts on the window itself.
#include "app/key_table.h"

#include "app/frame_loop.h"
#include "game/play_state.h"
#include "game/player_control.h"
#include "support/glfw_start.h"
#include "view/render_switches.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {
// Goes through the lookup alone, without a window. Each row's key must give its command on release
// and nothing on press or repeat, so holding a key down cannot fire it over and over.
TEST(CommandForKey, EveryKeyActsOnReleaseOnly) {
    const struct {
        int key;
        Command command;
    } rows[] = {
        {GLFW_KEY_ESCAPE, Command::Quit},           {GLFW_KEY_F1, Command::ToggleWireframe},
        {GLFW_KEY_F2, Command::CycleCulling},       {GLFW_KEY_N, Command::ToggleNormals},
        {GLFW_KEY_T, Command::ToggleTexcoords},     {GLFW_KEY_P, Command::TogglePause},
        {GLFW_KEY_R, Command::NewPlay},             {GLFW_KEY_F5, Command::ReloadShaders},
        {GLFW_KEY_F12, Command::SaveScreenshot},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(commandForKey(row.key, GLFW_RELEASE, 0), row.command) << row.key;
        EXPECT_EQ(commandForKey(row.key, GLFW_PRESS, 0), std::nullopt) << row.key;
        EXPECT_EQ(commandForKey(row.key, GLFW_REPEAT, 0), std::nullopt) << row.key;
    }
    // F is the one key that acts on its press: the truck burst.
    EXPECT_EQ(commandForKey(GLFW_KEY_F, GLFW_PRESS, GLFW_MOD_SHIFT), Command::TruckBurst);
    // Key repeat must give nothing here too, or holding F would ask for burst after burst.
    EXPECT_EQ(commandForKey(GLFW_KEY_F, GLFW_REPEAT, 0), std::nullopt);
    // The nine rows and F make up the whole table. A binding added to the table fails here until
    // it gets a row above.
    EXPECT_EQ(std::size(rows) + 1, keyBindings().size()) << "a row of the table is not covered here";
}

TEST(CommandForKey, ModifiersPlayNoPartExceptForTheShaderReload) {
    // Two modifiers at once on a plain key, and Alt on another, change nothing. F5 with Shift
    // gives no command, so its row does look at the modifiers.
    constexpr int kShiftControl = GLFW_MOD_SHIFT | GLFW_MOD_CONTROL;
    EXPECT_EQ(commandForKey(GLFW_KEY_N, GLFW_RELEASE, kShiftControl), Command::ToggleNormals);
    EXPECT_EQ(commandForKey(GLFW_KEY_R, GLFW_RELEASE, GLFW_MOD_ALT), Command::NewPlay);
    EXPECT_EQ(commandForKey(GLFW_KEY_F5, GLFW_RELEASE, GLFW_MOD_SHIFT), std::nullopt);
}

TEST(CommandForKey, OtherKeysHaveNoCommand) {
    // F is among them because its command belongs to the press, so its release must give none.
    // GLFW_KEY_UNKNOWN is -1, so the lookup must also cope with a key below zero.
    for (int key : {GLFW_KEY_W, GLFW_KEY_F, GLFW_KEY_F3, GLFW_KEY_UNKNOWN}) {
        EXPECT_EQ(commandForKey(key, GLFW_RELEASE, 0), std::nullopt) << key;
    }
}

// One call of the key callback, without the scancode, which the tests pass as 0.
struct KeyEvent {
    int key;
    int action;
    int mods = 0;
};

// The render switches after a batch of events, in a form that one comparison can check. Wireframe
// is 0 or 1; cull is 0 for none, 1 for back faces and 2 for front faces.
struct Switches {
    int wireframe;
    int cull;
    bool normals;
    bool texcoords;
    bool operator==(const Switches&) const = default;
};

// Gives each test a window with the game's callbacks installed and fresh state behind it. Events
// go through the callback into input, and takeCommands then hands them to applyCommand, which
// changes the play state, the switches, the effects or the window. The callbacks write to input,
// so the window is destroyed in TearDown, before the members go.
class KeyCommands : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(startGlfw());
        // No graphics API is wanted: the window is there for its callbacks and its close flag.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(64, 64, "keys", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        installWindowInput(window, input);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there may be no window yet.
        if (window != nullptr) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }

    // Feeds the events to the installed key callback, then applies what it queued, as the loop does.
    Switches play(const std::vector<KeyEvent>& events) {
        // GLFW has no call that only reads a callback. Setting one returns the one before it, so
        // it is taken out and put straight back.
        const GLFWkeyfun callback = glfwSetKeyCallback(window, nullptr);
        glfwSetKeyCallback(window, callback);
        for (const KeyEvent& event : events) {
            callback(window, event.key, 0, event.action, event.mods);
        }
        // The whole batch is queued before any of it is applied, so one call stands for one event
        // poll. The effects are not cleared here and carry over to the next call.
        for (const Command command : takeCommands(input)) {
            applyCommand(command, window, playState, switches, effects);
        }
        return {switches.wireframeMode, switches.cullModeIndex, switches.showNormals, switches.showTexcoords};
    }

    GLFWwindow* window = nullptr;
    WindowInput input;
    PlayState playState;
    RenderSwitches switches;
    CommandEffects effects;
};

// Any number of F5 releases in one poll ask for one reload, which the loop starts once.
TEST_F(KeyCommands, ManyF5ReleasesAskForOneReload) {
    std::vector<KeyEvent> events;
    for (int release = 0; release < 50; ++release) {
        events.push_back({GLFW_KEY_F5, GLFW_PRESS});
        events.push_back({GLFW_KEY_F5, GLFW_RELEASE});
    }
    EXPECT_EQ(play(events), (Switches{0, 0, false, false}));
    // The reload is a flag, so fifty requests leave the same mark as one, unlike truck presses,
    // which are counted.
    EXPECT_TRUE(effects.reloadShaders);
    EXPECT_FALSE(effects.newPlay);
}

TEST_F(KeyCommands, SwitchesChangeOnReleaseOnly) {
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
         {{GLFW_KEY_W, GLFW_RELEASE}, {GLFW_KEY_F3, GLFW_RELEASE}, {GLFW_KEY_UNKNOWN, GLFW_RELEASE}},
         {0, 0, false, false}},
    };
    for (const auto& c : cases) {
        // The switches outlive each call of play, so without this a case would start from the last
        // one's result.
        switches = RenderSwitches{};
        EXPECT_EQ(play(c.events), c.expected) << c.what;
    }
    // Checked after all the cases: none of their keys may have closed the window, paused or asked
    // for a new play.
    EXPECT_FALSE(glfwWindowShouldClose(window));
    EXPECT_FALSE(playState.paused || effects.newPlay);
}

TEST_F(KeyCommands, EscapeClosesTheWindowOnRelease) {
    // Two batches, so that the close flag can be read between the key being held and being let go.
    play({{GLFW_KEY_ESCAPE, GLFW_PRESS}, {GLFW_KEY_ESCAPE, GLFW_REPEAT}});
    EXPECT_FALSE(glfwWindowShouldClose(window));
    play({{GLFW_KEY_ESCAPE, GLFW_RELEASE}});
    EXPECT_TRUE(glfwWindowShouldClose(window));
}

TEST_F(KeyCommands, PPausesAndResumesAndRAsksTheLoopForANewPlay) {
    play({{GLFW_KEY_P, GLFW_PRESS}, {GLFW_KEY_P, GLFW_RELEASE}});
    EXPECT_TRUE(playState.paused);
    EXPECT_FALSE(effects.newPlay);
    // P resumes by itself. R leaves its request in the effects, for the loop to start the new
    // play.
    play({{GLFW_KEY_P, GLFW_RELEASE}, {GLFW_KEY_R, GLFW_RELEASE}});
    EXPECT_FALSE(playState.paused);
    EXPECT_TRUE(effects.newPlay);
}

// The window system releases the held keys after it reports the lost focus; a P among them must not resume.
TEST_F(KeyCommands, LosingTheFocusPausesEvenWhenPIsReleasedAfterIt) {
    // The focus callback is fetched by the same swap as the key callback, then called directly,
    // since a hidden window would not lose a focus it never had.
    const GLFWwindowfocusfun focus = glfwSetWindowFocusCallback(window, nullptr);
    ASSERT_NE(focus, nullptr);
    glfwSetWindowFocusCallback(window, focus);
    // Both starting states matter: losing the focus must set the pause, not toggle it, or a game
    // already paused would resume.
    for (bool pausedBefore : {false, true}) {
        playState.paused = pausedBefore;
        focus(window, GLFW_FALSE);
        play({{GLFW_KEY_P, GLFW_RELEASE}});
        EXPECT_TRUE(playState.paused) << "paused before: " << pausedBefore;
    }
    // Regaining the focus leaves the pause to the player.
    focus(window, GLFW_TRUE);
    play({});
    EXPECT_TRUE(playState.paused);
    // A P release in a later batch works as usual, so the one that followed the lost focus has not
    // disabled the key.
    play({{GLFW_KEY_P, GLFW_RELEASE}});
    EXPECT_FALSE(playState.paused);
}

// Presses of F at chosen times within frames of a chosen length: the events reach the callback at the end
// of their frame, as the event poll delivers them, and then the frame's control runs with F as polled then.
class LatchedTruckPresses : public KeyCommands {
protected:
    // Times are in frame lengths, not seconds, so one list of actions falls into the same frames
    // at every frame length.
    struct TimedAction {
        float frames;  // when, in frame lengths from the start
        int action;
    };

    int burstsStarted(float frameSeconds, const std::vector<TimedAction>& actions) {
        RunnerControl control;
        // Enough moves that the supply never limits the count; the cases ask for two at most.
        control.truckMoves = 5;
        bool down = false;
        int bursts = 0;
        std::size_t next = 0;
        // A step reports at most one burst, so two presses in one frame need later frames for the
        // second. Twelve leave room for that.
        for (int frame = 1; frame <= 12; ++frame) {
            std::vector<KeyEvent> events;
            // An action belongs to the frame it falls in: 2.2 is delivered in frame 3, and exactly
            // 3.0 in frame 4. The index runs on from frame to frame, so no action is delivered
            // twice.
            for (; next < actions.size() && actions[next].frames < static_cast<float>(frame); ++next) {
                events.push_back({GLFW_KEY_F, actions[next].action});
                // This keeps the key as it stands at the end of the frame. Pressed at 2.2 and
                // released at 2.6, it is up again when the control runs, and only the counted
                // press tells of it.
                down = actions[next].action != GLFW_RELEASE;
            }
            // Cleared for each frame, or the presses of an earlier frame would be counted again.
            effects = CommandEffects{};
            play(events);
            PlayerKeys keys;
            keys.truck = down;
            keys.truckPresses = effects.truckPresses;
            const RunnerControlStep step = nextRunnerControl(control, keys, frameSeconds);
            bursts += step.burstStarted ? 1 : 0;
            control = step.control;
        }
        return bursts;
    }
};

TEST_F(LatchedTruckPresses, EveryPressStartsOneBurstAtEveryFrameLength) {
    // The held key is down from frame 3 until its release in frame 7 and repeats in between, yet
    // must give one burst. The third case reaches the control as two presses with the key already
    // up.
    const struct {
        const char* what;
        std::vector<TimedAction> actions;
        int bursts;
    } cases[] = {
        {"pressed and released inside one frame", {{2.2f, GLFW_PRESS}, {2.6f, GLFW_RELEASE}}, 1},
        {"pressed and held across frames",
         {{2.2f, GLFW_PRESS}, {3.0f, GLFW_REPEAT}, {4.5f, GLFW_REPEAT}, {6.5f, GLFW_RELEASE}}, 1},
        {"two presses inside one frame",
         {{2.1f, GLFW_PRESS}, {2.3f, GLFW_RELEASE}, {2.5f, GLFW_PRESS}, {2.7f, GLFW_RELEASE}}, 2},
    };
    for (float frameSeconds : {1.0f / 60.0f, 1.0f / 10.0f, 1.0f / 5.0f}) {
        for (const auto& c : cases) {
            EXPECT_EQ(burstsStarted(frameSeconds, c.actions), c.bursts) << c.what << " at 1/" << 1.0f / frameSeconds << " s";
        }
    }
}

// A press while paused is dropped: no frame runs the control then, and the burst must not go off at resumption.
TEST_F(LatchedTruckPresses, APressWhilePausedAsksForNoBurst) {
    playState.paused = true;
    play({{GLFW_KEY_F, GLFW_PRESS}, {GLFW_KEY_F, GLFW_RELEASE}});
    EXPECT_EQ(effects.truckPresses, 0);
    playState.paused = false;
    play({{GLFW_KEY_F, GLFW_PRESS}});
    // The effects were not cleared in between, so a count of 1 shows that the paused press was
    // dropped and not merely held back.
    EXPECT_EQ(effects.truckPresses, 1);
}

// The callback only queues: nothing changes until the loop takes the commands, which come in release order.
TEST_F(KeyCommands, TheCallbackQueuesCommandsInReleaseOrder) {
    const GLFWkeyfun callback = glfwSetKeyCallback(window, nullptr);
    ASSERT_NE(callback, nullptr);
    for (int key : {GLFW_KEY_F5, GLFW_KEY_T, GLFW_KEY_ESCAPE}) {
        callback(window, key, 0, GLFW_PRESS, 0);
        callback(window, key, 0, GLFW_RELEASE, 0);
    }
    // Escape has been released, but the window stays open while its command waits in the queue.
    EXPECT_FALSE(glfwWindowShouldClose(window));
    EXPECT_EQ(takeCommands(input), (std::vector<Command>{Command::ReloadShaders, Command::ToggleTexcoords, Command::Quit}));
    // Taking the commands empties the queue, so none can be applied twice.
    EXPECT_TRUE(takeCommands(input).empty());
}
}  // namespace
