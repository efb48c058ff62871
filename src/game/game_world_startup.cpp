// createGameWorld lives apart from the placement code so that programs which only simulate the
// field (tests, benchmarks) do not pull in the rendering stack it builds.
#include "game/game_world.h"

#include "game/render_switches.h"

void createGameWorld(GLFWwindow* window, std::vector<std::unique_ptr<EnemyController>>& enemyControllers) {
    // Scene drawables, first part: the face mask and the two field planes are built here.

    createGround();

    // Scene drawables, second part: the tacklers' and power-ups' meshes and the trees are built here.

    installGameKeyCallback(window);
    createFieldObjects(enemyControllers, randomPlacementSeeds());

    // Banner resources: the outcome banners and the HUD are built here.
}
