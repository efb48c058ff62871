/*
 * Steps a session frame by frame and tallies what happens into a PlayResult. Physics moves the
 * field first, the bot then picks its keys from the moved field, and the control and scripts act
 * on those keys. The session, the bot's memory and the frame count carry over between frames, so
 * every new play needs a new object.
 */
#include "simulation/play_simulation.h"

#include "game/frame_loop.h"
#include "game/game_objects.h"
#include "simulation/seeded_field.h"

#include <algorithm>

namespace {
RunnerView viewOf(const GameSession& game, float deltaSeconds) {
    const GameObjectList& objects = game.field.gameObjects;
    RunnerView view;
    view.deltaSeconds = deltaSeconds;
    view.runner = objects[kPlayerIndex]->position;
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        view.tacklers.push_back(objects[kFirstTacklerIndex + i]->position);
    }
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        const GameObject& powerUp = *objects[kFirstPowerUpIndex + k];
        // Picked-up power-ups stay in the object list, so they are filtered out by id.
        if (game.play.collectedPowerUps.count(powerUp.id) == 0) {
            view.powerUps.push_back(powerUp.position);
        }
    }
    view.truckMoves = game.play.truckMoves;
    view.bursting = game.play.burstTimer > 0.0f;
    return view;
}

PlayOutcome outcomeOf(Outcome first) {
    switch (first) {
        case Outcome::Touchdown: return PlayOutcome::Touchdown;
        case Outcome::Tackle: return PlayOutcome::Tackle;
        case Outcome::None: break;
    }
    return PlayOutcome::Undecided;
}
}  // namespace

PlaySimulation::PlaySimulation(std::uint32_t seed, RunnerBot runnerBot, float framesPerSecond)
    : game(createSeededField(seed)), bot(runnerBot), deltaSeconds(1.0f / framesPerSecond) {}

void PlaySimulation::advanceFrame() {
    GameSession& session = *game;
    // Last frame's events must go first, or a burst would be counted again on every later frame.
    session.events.clear();
    advancePhysics(session, deltaSeconds);
    ++frames;
    const PlayerKeys keys = chooseRunnerKeys(bot, memory, viewOf(session, deltaSeconds));
    advanceRunnerAndTacklers(session, deltaSeconds, keys);

    for (const GameEvent& event : session.events) {
        outcome.trucksUsed += event.kind == GameEventKind::BurstStarted ? 1 : 0;
    }
    outcome.trucksCollected = static_cast<int>(session.play.collectedPowerUps.size());
    // The end zone lies towards negative z. The minimum starts at 0, so a runner who stays at
    // positive z reports 0.
    outcome.furthestZ = std::min(outcome.furthestZ, session.field.gameObjects[kPlayerIndex]->position.z);
    if (outcome.outcome == PlayOutcome::Undecided) {
        // The time moves on with each undecided frame and freezes at the deciding one: 90 frames
        // at 60 per second give 1.5.
        outcome.outcome = outcomeOf(session.play.firstOutcome);
        outcome.seconds = secondsPlayed();
    }
}

PlayResult PlaySimulation::playOut(float maxSeconds) {
    // A decided play returns at once, as does a limit of 0.
    while (outcome.outcome == PlayOutcome::Undecided && secondsPlayed() < maxSeconds) {
        advanceFrame();
    }
    return outcome;
}

PlayResult simulatePlay(std::uint32_t seed, RunnerBot bot, float framesPerSecond, float maxSeconds) {
    return PlaySimulation(seed, bot, framesPerSecond).playOut(maxSeconds);
}
