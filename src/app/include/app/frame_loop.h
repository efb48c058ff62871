#pragma once
// The real-time loop: time, physics with the contact rules, transforms, window events and the commands they
// queued, the runner's keys, the tacklers' scripts, then the swapchain step and the frame's rendering. The
// game's part of an iteration is in game/frame_loop.h, the drawing in view/frame_rendering.h; this loop
// calls both and is the only place that applies commands.
#include "app/best_file.h"
#include "app/gamepads.h"
#include "app/key_table.h"
#include "app/vulkan_bootstrap.h"
#include "audio/game_audio.h"
#include "game/game_world.h"
#include "view/frame_rendering.h"
#include "view/render_switches.h"

#include <cstdint>
#include <vector>

struct GLFWwindow;

struct FrameLoopOptions {
    std::int64_t maxFrames = 0;  // 0: until the window closes
    bool takeScreenshot = false;  // leave after the first presented frame
};

struct FrameStatistics {
    std::vector<double> frameMilliseconds;        // one entry per iteration
    std::vector<double> acquireWaitMilliseconds;  // time renderFrame waited for the swapchain image
};

// What the loop drives; the run owns all of it.
struct FrameLoopParts {
    GLFWwindow* window = nullptr;
    WindowInput& input;  // installed on window (installWindowInput)
    GameSession& game;
    RenderSwitches& switches;
    FrameRenderer& renderer;
    VulkanContext* vulkan = nullptr;  // the swapchain kept at the window's size; null (tests of the game logic): none
    bool depthTest = true;            // what a recreated swapchain's framebuffers get
    BestFile* bestFile = nullptr;     // where an improved best is kept; null: nowhere
    Gamepads* pads = nullptr;         // polled after the events; null: no pad is read
    GameAudio* audio = nullptr;       // hears each frame's events and camera; null: no sound
};

// What the sound hears of a frame that played deltaSeconds: its events, the pause, the follow view's camera
// and the tacklers.
HeardFrame heardFrameOf(const GameSession& game, float deltaSeconds);

// What the commands of one poll leave to the loop.
struct CommandEffects {
    bool newPlay = false;         // start a new play once this frame's commands are applied
    bool reloadShaders = false;   // start one pipeline reload, however many releases asked for it
    int truckPresses = 0;         // bursts asked for since the last frame, handed to the player control
    bool saveScreenshot = false;  // this frame, once presented, goes to the player's screenshot folder
};

// Applies one command: Quit marks the window to close, the toggles change the switches or the play's pause,
// Pause pauses; NewPlay, ReloadShaders, TruckBurst and SaveScreenshot are left to the loop through effects,
// and a TruckBurst while paused is dropped, as no frame runs the control meanwhile.
void applyCommand(Command command, GLFWwindow* window, PlayState& play, RenderSwitches& switches,
                  CommandEffects& effects);

// Runs frames until the window should close (Escape, the close button, or a stop signal after the frame in
// progress), maxFrames have run, or one screenshot frame has run. An error raised in a key callback leaves
// after the event polling; a resized window gets a new swapchain before the next frame; an iconified window,
// or one without area, waits for events and is not drawn, and that time is not played. A pipeline reload
// asked for by the keys compiles while the frames go on, and its pipelines are put in use between two frames
// once ready. A frame that starts paused moves nothing and its time counts neither for the game nor for the
// shaders; a new play asked for by the keys starts right after the events are polled. Losing the focus
// pauses. The pads are polled with the events, and their commands follow the keys'. Each frame's outcomes
// are counted into the run's score, and a best that improved is written to the best file. The game's event
// list holds each frame's events from its physics step until the next frame begins; the sound hears them,
// with the camera and the tacklers, just before the frame is drawn.
FrameStatistics runFrameLoop(FrameLoopParts parts, const FrameLoopOptions& options);
