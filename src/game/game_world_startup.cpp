// createGameWorld lives apart from the placement code so that programs which only simulate the
// field (tests, benchmarks) do not pull in the rendering stack it builds.
#include "game/game_world.h"

#include "game/banners.h"
#include "game/render_switches.h"
#include "game/scene_drawables.h"

void createGameWorld(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers,
                     const RenderResources& resources, PlacementSeeds seeds, const SceneOptimisations& optimisations) {
    createFaceMaskAndFieldPlanes(resources, optimisations);
    createGround();
    createTacklerPowerUpAndTreeDrawables(resources, optimisations);
    installGameKeyCallback(window);
    createFieldObjects(enemyControllers, seeds);
    createBannerResources(resources);
}
