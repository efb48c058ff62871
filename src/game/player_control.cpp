#include "game/player_control.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {
// Each held key pushes its axis one way; opposite keys cancel. The pad adds its steering, and no axis is
// pushed harder than one key pushes it, so neither the pad nor both devices together outrun the keys.
glm::vec3 keyDirection(PlayerKeys keys) {
    glm::vec3 direction(0.0f);
    if (keys.left) direction.x -= 1.0f;
    if (keys.right) direction.x += 1.0f;
    if (keys.back) direction.z += 1.0f;
    if (keys.forward) direction.z -= 1.0f;
    if (keys.up) direction.y += 1.0f;
    if (keys.down) direction.y -= 1.0f;
    direction.x = std::clamp(direction.x + keys.padSteer.x, -1.0f, 1.0f);
    direction.z = std::clamp(direction.z + keys.padSteer.y, -1.0f, 1.0f);
    return direction;
}
}  // namespace

RunnerControlStep nextRunnerControl(RunnerControl control, PlayerKeys keys, float deltaSeconds) {
    glm::vec3& v = control.velocity;
    const glm::vec3 direction = keyDirection(keys);
    float dampedSeconds = deltaSeconds;
    if (control.burstTimer > 0.0f) {
        // The rest of a burst: no damping, so the keys accelerate the runner without limit.
        const float burstSeconds = std::min(control.burstTimer, deltaSeconds);
        v += direction * (kRunnerAcceleration * burstSeconds);
        control.burstTimer -= burstSeconds;
        dampedSeconds -= burstSeconds;
    }
    if (dampedSeconds > 0.0f) {
        // v' = 0.8 v + 150 / 60 per 1/60 s, solved for any time: v approaches the keys' top speed.
        const float kept = std::pow(kRunnerDampingPerControlFrame, dampedSeconds / kControlFrameSeconds);
        const glm::vec3 settled = direction * kRunnerTopSpeed;
        v = settled + (v - settled) * kept;
    }

    control.truckPressesPending += keys.truckPresses;
    const bool latchedPress = control.truckPressesPending > 0;
    if (latchedPress) {
        control.truckPressesPending -= 1;
    }
    bool burstStarted = false;
    if ((latchedPress || (keys.truck && !control.truckKeyWasDown)) && control.truckMoves > 0) {
        control.burstTimer = kBurstSeconds;
        v.z += kBurstVelocityChange;
        control.truckMoves -= 1;
        burstStarted = true;
    }
    control.truckKeyWasDown = keys.truck;
    return {control, burstStarted};
}

glm::vec3 applyPlayerControl(PlayState& play, GameEventList& events, GameObject& runner, float deltaSeconds,
                             PlayerKeys keys) {
    btRigidBody* body = runner.rigidBody;
    btTransform transform;
    body->getMotionState()->getWorldTransform(transform);
    const btVector3& origin = transform.getOrigin();
    const btVector3& velocity = body->getLinearVelocity();

    RunnerControl control;
    control.velocity = glm::vec3(velocity.x(), velocity.y(), velocity.z());
    control.truckMoves = play.truckMoves;
    control.burstTimer = play.burstTimer;
    control.truckKeyWasDown = play.truckKeyWasDown;
    control.truckPressesPending = play.truckPressesPending;
    const RunnerControlStep next = nextRunnerControl(control, keys, deltaSeconds);

    play.truckMoves = next.control.truckMoves;
    play.burstTimer = next.control.burstTimer;
    play.truckKeyWasDown = next.control.truckKeyWasDown;
    play.truckPressesPending = next.control.truckPressesPending;
    const glm::vec3 position(origin.x(), origin.y(), origin.z());
    if (next.burstStarted) {
        std::cout << "Truck burst used! Remaining trucks: " << play.truckMoves << std::endl;
        events.push_back({GameEventKind::BurstStarted, position, play.truckMoves});
    }
    const glm::vec3& v = next.control.velocity;
    body->setLinearVelocity(btVector3(v.x, v.y, v.z));
    return position;
}
