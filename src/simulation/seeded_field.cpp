#include "simulation/seeded_field.h"

#include "core/pseudo_random.h"
#include "geometry/field_texture.h"

std::unique_ptr<GameSession> createSeededField(std::uint32_t seed) {
    auto game = std::make_unique<GameSession>();
    resetPseudoRandom();
    // The game generates its field image first; the rows' gaps depend on where the sequence then stands.
    const std::size_t imageDraws = fieldTextureDrawCount(kFieldTextureWidth, kFieldTextureHeight);
    for (std::size_t draw = 0; draw < imageDraws; ++draw) {
        nextPseudoRandom();
    }
    createPhysicsWorld(*game);
    createGround(game->field);
    createFieldObjects(*game, placementSeedsFrom(seed));
    return game;
}
