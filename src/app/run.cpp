#include "app/run.h"

#include "app/frame_loop.h"
#include "app/frame_report.h"
#include "app/game_run.h"
#include "app/settings.h"
#include "core/log.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
// Benchmarks compare the game with drawing everything; an environment variable keeps that switch out of
// the options a player sees.
SceneOptimisations sceneOptimisationsFromEnvironment() {
    const char* drawEverything = std::getenv("FENNICK_DRAW_EVERYTHING");
    const bool optimised = drawEverything == nullptr || std::string(drawEverything) != "1";
    return SceneOptimisations{optimised, optimised, optimised};
}
}  // namespace

void runGame(const RunOptions& options) {
    // Stage 1: physics world with the collision handler
    auto run = std::make_unique<GameRun>();

    // Stage 2: welcome
    LOG_INFO(kSourceMain, ":::::: WELCOME TO Fennick ::::::");

    // Stage 3: run options, already read from the command line by the caller

    // Stage 4: settings and render switches
    const Settings settings = readSettings(options);
    run->applySettings(settings.renderer);

    // Stages 5-6: window system and window
    run->startWindow(settings.window);

    // Stage 7: Vulkan bootstrap
    run->startVulkan(static_cast<uint32_t>(settings.window.width), static_cast<uint32_t>(settings.window.height),
                     options.unsupportedFormats, settings.window.path);

    // Stage 8: framework initialisation
    run->startFramework(settings.renderer.depthtest);

    // Stage 9: render resources
    run->startRenderResources(options.unsupportedFormats);

    // Stage 10: game world, which installs the window's input callbacks; F5 is one of their keys
    const SceneOptimisations optimisations = sceneOptimisationsFromEnvironment();
    run->startGameWorld(options.seed ? placementSeedsFrom(*options.seed) : randomPlacementSeeds(), optimisations);
    run->startFrameRendering(settings, options, optimisations);
    run->startScore(options);
    run->startAudio(settings.audio, options.mute);

    // Stage 12: frame loop
    FrameLoopOptions loopOptions;
    loopOptions.maxFrames = options.maxFrames;
    loopOptions.takeScreenshot = options.takeScreenshot;
    const FrameStatistics statistics = runFrameLoop(run->loopParts(settings.renderer.depthtest), loopOptions);
    const bool screenshotWriteFailed = run->renderer.screenshotFailed;

    // Shutdown: nothing sounds on, then the run's members in reverse start-up order, the tackler controllers last
    run->audio.stopAll();
    run.reset();

    if (options.maxFrames > 0) {
        const FrameTimeSummary summary =
            summarizeFrameTimes(statistics.frameMilliseconds, statistics.acquireWaitMilliseconds);
        std::cout << formatFrameSummary(summary) << std::endl;
        // Output on a full disk or into a pipe whose reader is gone fails without a signal (SIGPIPE is ignored);
        // statistics that were asked for and never arrived must not look like a success.
        if (!std::cout) {
            throw std::runtime_error("The frame statistics could not be written to standard output.");
        }
    }
    // A screenshot run that could not write its file must not look like a success.
    if (screenshotWriteFailed) {
        throw std::runtime_error("The screenshot could not be written.");
    }
}
