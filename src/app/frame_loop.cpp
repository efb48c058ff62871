#include "app/frame_loop.h"

#include "app/player_keys.h"
#include "app/swapchain_recreation.h"
#include "app/swapchain_step.h"
#include "core/log.h"
#include "core/process_signals.h"
#include "core/window_callback_errors.h"
#include "game/frame_loop.h"

#include <GLFW/glfw3.h>
#include <glm/matrix.hpp>
#include <kestrel.h>
#include <mxt.h>

#include <chrono>

void applyCommand(Command command, GLFWwindow* window, PlayState& play, RenderSwitches& switches,
                  CommandEffects& effects) {
    switch (command) {
        case Command::Quit: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
        case Command::ToggleWireframe: switches.wireframeMode = 1 - switches.wireframeMode; break;
        case Command::CycleCulling: switches.cullModeIndex = (switches.cullModeIndex + 1) % 3; break;
        case Command::ToggleNormals: switches.showNormals = !switches.showNormals; break;
        case Command::ToggleTexcoords: switches.showTexcoords = !switches.showTexcoords; break;
        case Command::TogglePause: play.paused = !play.paused; break;
        case Command::Pause: play.paused = true; break;
        case Command::NewPlay: effects.newPlay = true; break;
        case Command::ReloadShaders: effects.reloadShaders = true; break;
        case Command::SaveScreenshot: effects.saveScreenshot = true; break;
        case Command::TruckBurst:
            if (!play.paused) {
                effects.truckPresses += 1;
            }
            break;
    }
}

HeardFrame heardFrameOf(const GameSession& game, float deltaSeconds) {
    HeardFrame frame;
    frame.deltaSeconds = deltaSeconds;
    frame.events = &game.events;
    frame.paused = game.play.paused;
    // The camera's own frame, from the inverse of the view: its columns are the camera's axes and place.
    const glm::mat4 cameraToWorld = glm::inverse(mxtComputeFollowView(game.play.playerPosition, glm::mat4(1.0f)).view);
    frame.listener.position = glm::vec3(cameraToWorld[3]);
    frame.listener.forward = -glm::vec3(cameraToWorld[2]);
    frame.listener.up = glm::vec3(cameraToWorld[1]);
    for (const auto& object : game.field.gameObjects) {
        if (object->type == ObjectType::Enemy) {
            frame.tacklerPositions.push_back(object->position);
        }
    }
    return frame;
}

namespace {
// A stop signal closes the window as Escape does; the handler itself may only record it.
bool windowClosing(GLFWwindow* window) {
    if (receivedStopSignal() != 0) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    return glfwWindowShouldClose(window);
}

// Applies what the callbacks queued during the last poll or wait, in the order the keys were released.
void applyQueuedCommands(FrameLoopParts& parts, CommandEffects& effects) {
    for (const Command command : takeCommands(parts.input)) {
        applyCommand(command, parts.window, parts.game.play, parts.switches, effects);
    }
}

// A minimised window shows nothing, so the loop sleeps in the window system until it has an area again;
// returns how long it slept. The window state comes from the callbacks rather than from queries, because a
// window destroyed under the game turns any such query into an X error that ends the process.
std::chrono::steady_clock::duration waitWhileMinimised(FrameLoopParts& parts, CommandEffects& effects) {
    const auto start = std::chrono::steady_clock::now();
    bool waited = false;
    while (!windowClosing(parts.window) && (parts.input.iconified || parts.input.withoutArea)) {
        // A signal does not end the window system's wait, so the wait looks at the stop signal ten times a second.
        glfwWaitEventsTimeout(0.1);
        raiseWindowCallbackError();
        applyQueuedCommands(parts, effects);
        waited = true;
    }
    return waited ? std::chrono::steady_clock::now() - start : std::chrono::steady_clock::duration::zero();
}

// Brings the swapchain to the window's size when the window or the driver asked for it; false when there is
// nothing to draw into this frame.
bool swapchainReadyForFrame(FrameLoopParts& parts) {
    if (parts.vulkan == nullptr) {
        return true;
    }
    VulkanContext& vulkan = *parts.vulkan;
    const bool requested = parts.input.swapchainRecreationRequested;
    const bool outOfDate = kstSwapchainNeedsRecreation();
    if (!requested && !outOfDate) {
        return true;
    }
    const SurfaceSize surface = querySurfaceSize(vulkan, parts.window);
    switch (chooseSwapchainStep(requested, outOfDate, surface.extent, vulkan.swapchainExtent)) {
        case SwapchainStep::Skip: return false;  // asked again before the next frame
        case SwapchainStep::Recreate:
            replaceSwapchain(vulkan, surface.capabilities, surface.extent, parts.depthTest);
            followSwapchain(parts.renderer.setup, vulkan.swapchainExtent, vulkan.swapchainImages);
            break;
        case SwapchainStep::Draw: break;
    }
    parts.input.swapchainRecreationRequested = false;
    return true;
}

FrameStatistics runFrames(FrameLoopParts parts, const FrameLoopOptions& options) {
    using Clock = std::chrono::steady_clock;
    FrameStatistics statistics;
    GLFWwindow* window = parts.window;
    if (windowClosing(window)) {
        return statistics;
    }
    GameSession& game = parts.game;
    FrameClock clock{game.field.startTime, game.field.startTime};
    Clock::time_point previousPoll = game.field.startTime;
    std::int64_t frameCount = 0;
    do {
        const Clock::time_point now = Clock::now();
        // Decided once per frame, so that a frame either moves everything or nothing.
        const bool running = !game.play.paused;
        const FrameTime time = tickFrameClock(clock, now, !running);
        const float deltaSeconds = time.deltaSeconds;
        game.events.clear();

        if (running) {
            advancePhysics(game, deltaSeconds);
        }
        glfwPollEvents();
        raiseWindowCallbackError();
        PadFrame pad;
        if (parts.pads != nullptr) {
            // Held buttons count real time, so that a hold acts while paused too.
            const std::chrono::duration<float> sincePoll = now - previousPoll;
            pad = pollGamepads(*parts.pads, sincePoll.count(), parts.input.commands);
        }
        previousPoll = now;
        CommandEffects effects;
        applyQueuedCommands(parts, effects);
        // The time spent minimised is not played: the game stood still meanwhile.
        holdFrameClock(clock, waitWhileMinimised(parts, effects));
        if (effects.newPlay) {
            startNewPlay(game);
        }
        parts.renderer.savePicture = parts.renderer.savePicture || effects.saveScreenshot;
        // However many F5 releases one poll brought, they make one reload; its compiles run apart, and the
        // frames go on with the pipelines in use until the new ones are built here, between frames.
        if (effects.reloadShaders) {
            kstStartPipelineReload();
        }
        kstFinishPipelineReload();
        if (running) {
            PlayerKeys keys = readPlayerKeys(window);
            keys.truckPresses = effects.truckPresses;
            keys.padSteer = pad.steer;
            advanceRunnerAndTacklers(game, deltaSeconds, keys);
        }
        // game.events now holds everything this frame's rules reported.
        if (countOutcomes(game.score, game.events) && parts.bestFile != nullptr) {
            writeBestFile(*parts.bestFile, game.score.best);
        }
        // A run without sound builds nothing for it.
        if (parts.audio != nullptr && parts.audio->playing()) {
            parts.audio->hearFrame(heardFrameOf(game, deltaSeconds));
        }
        double acquireWaitSeconds = 0.0;
        if (swapchainReadyForFrame(parts)) {
            const DrawnState state{game.play, game.field.gameObjects, parts.switches, game.events, game.score};
            acquireWaitSeconds = renderFrame(parts.renderer, state, time.elapsedMilliseconds);
        }

        const std::chrono::duration<double, std::milli> frameTime = Clock::now() - now;
        statistics.frameMilliseconds.push_back(frameTime.count());
        statistics.acquireWaitMilliseconds.push_back(acquireWaitSeconds * 1000.0);
        ++frameCount;
        if (options.takeScreenshot || (options.maxFrames > 0 && frameCount >= options.maxFrames)) {
            break;
        }
    } while (!windowClosing(window));
    return statistics;
}
}  // namespace

FrameStatistics runFrameLoop(FrameLoopParts parts, const FrameLoopOptions& options) {
    FrameStatistics statistics = runFrames(parts, options);
    // Also when the loop ended for another reason after the signal came, such as a screenshot run's one frame.
    if (const int signal = receivedStopSignal(); signal != 0) {
        LOG_INFO(kSourceMain, std::string("Received ") + stopSignalName(signal) + ", shutting down");
    }
    return statistics;
}
