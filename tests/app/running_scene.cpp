#include "running_scene.h"

#include "core/pseudo_random.h"

#include <stdexcept>

RunningScene::RunningScene(std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                           SceneOptimisations chosenOptimisations)
    : optimisations(chosenOptimisations) {
    // The field texture and the tackler rows draw from the process-wide sequence, so every scene starts it anew.
    resetPseudoRandom();
    WindowSettings window;
    window.width = static_cast<int>(width);
    window.height = static_cast<int>(height);
    run.startWindow(window);
    run.startVulkan(width, height);
    run.startFramework(true);
    run.startRenderResources();
    run.startGameWorld(placementSeedsFrom(seed), optimisations);
}

void RunningScene::drawFrame(glm::vec3 runnerPosition, std::int64_t elapsedMilliseconds,
                             const std::string& screenshotBaseName) {
    RunOptions options;
    options.takeScreenshot = !screenshotBaseName.empty();
    options.hasScreenshotName = options.takeScreenshot;
    options.screenshotName = screenshotBaseName;
    // The default settings: the 60 degree camera with near 0.1 and far 100 that the game ships with.
    run.renderer = FrameRenderer{};
    run.renderer.setup = makeFrameRenderingSetup(run, Settings{}, options, optimisations);
    run.game.play.playerPosition = runnerPosition;
    const DrawnState state{run.game.play, run.game.field.gameObjects, run.switches, run.game.events, run.game.score};
    renderFrame(run.renderer, state, elapsedMilliseconds);
    if (run.renderer.screenshotFailed) {
        throw std::runtime_error("the frame could not be saved as " + screenshotBaseName + ".ppm");
    }
}
