/*
 * Makes the entities without a body and, after physics has moved the bodies, copies their
 * transforms back into them.
 */
#include "game/game_objects.h"

#include <utility>

std::unique_ptr<GameObject> makeGameObject(int id, std::string name, glm::vec3 position) {
    auto object = std::make_unique<GameObject>();
    object->id = id;
    object->name = std::move(name);
    object->position = position;
    return object;
}

void syncTransformsFromPhysics(GameObjectList& gameObjects) {
    for (const auto& object : gameObjects) {
        // makeGameObject leaves the body null, so an object not yet given one keeps its position
        // and rotation.
        if (object->rigidBody == nullptr) {
            continue;
        }
        btTransform transform;
        object->rigidBody->getMotionState()->getWorldTransform(transform);
        const btVector3& origin = transform.getOrigin();
        const btQuaternion basis = transform.getRotation();
        object->position = glm::vec3(origin.x(), origin.y(), origin.z());
        // glm's constructor takes w first.
        object->rotation = glm::quat(basis.w(), basis.x(), basis.y(), basis.z());
    }
}
