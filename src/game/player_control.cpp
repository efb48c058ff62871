#include "game/player_control.h"

#include "game/game_objects.h"
#include "game/game_state.h"

#include <GLFW/glfw3.h>

#include <iostream>

PlayerKeys readPlayerKeys(GLFWwindow* window) {
    const auto down = [window](int key) { return glfwGetKey(window, key) == GLFW_PRESS; };
    PlayerKeys keys;
    keys.left = down(GLFW_KEY_A);
    keys.right = down(GLFW_KEY_D);
    keys.back = down(GLFW_KEY_S);
    keys.forward = down(GLFW_KEY_W);
    keys.up = down(GLFW_KEY_J);
    keys.down = down(GLFW_KEY_K);
    keys.truck = down(GLFW_KEY_F);
    return keys;
}

RunnerControlStep nextRunnerControl(RunnerControl control, PlayerKeys keys, float deltaSeconds) {
    glm::vec3& v = control.velocity;
    if (control.burstTimer > 0.0f) {
        control.burstTimer -= deltaSeconds;
    } else {
        v *= kRunnerDampingPerFrame;
    }
    const float change = kRunnerAcceleration * deltaSeconds;
    if (keys.left) v.x -= change;
    if (keys.right) v.x += change;
    if (keys.back) v.z += change;
    if (keys.forward) v.z -= change;
    if (keys.up) v.y += change;
    if (keys.down) v.y -= change;

    bool burstStarted = false;
    if (keys.truck && !control.truckKeyWasDown && control.truckMoves > 0) {
        control.burstTimer = kBurstSeconds;
        v.z += kBurstAcceleration * deltaSeconds;
        control.truckMoves -= 1;
        burstStarted = true;
    }
    control.truckKeyWasDown = keys.truck;
    return {control, burstStarted};
}

glm::vec3 applyPlayerControl(float deltaSeconds, PlayerKeys keys) {
    btRigidBody* body = gameObjects[kPlayerIndex]->rigidBody;
    btTransform transform;
    body->getMotionState()->getWorldTransform(transform);
    const btVector3& origin = transform.getOrigin();
    const btVector3& velocity = body->getLinearVelocity();

    RunnerControl control;
    control.velocity = glm::vec3(velocity.x(), velocity.y(), velocity.z());
    control.truckMoves = truckMoves;
    control.burstTimer = burstTimer;
    control.truckKeyWasDown = truckKeyWasDown;
    const RunnerControlStep next = nextRunnerControl(control, keys, deltaSeconds);

    truckMoves = next.control.truckMoves;
    burstTimer = next.control.burstTimer;
    truckKeyWasDown = next.control.truckKeyWasDown;
    if (next.burstStarted) {
        std::cout << "Truck burst used! Remaining trucks: " << truckMoves << std::endl;
    }
    const glm::vec3& v = next.control.velocity;
    body->setLinearVelocity(btVector3(v.x, v.y, v.z));
    return glm::vec3(origin.x(), origin.y(), origin.z());
}
