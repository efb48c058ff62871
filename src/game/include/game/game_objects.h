#pragma once
// The game's entities. gameObjects keeps a fixed order that other modules index into:
// 0 ground, 1 player, 2..41 the tacklers, 42..46 the power-ups, 47 the end zone.
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

// What the collision handler does with an object.
enum class ObjectType : int { Player = 0, Enemy = 1, Ground = 2, PowerUp = 3, Endzone = 4 };

inline constexpr std::size_t kPlayerIndex = 1;
inline constexpr std::size_t kFirstTacklerIndex = 2;
inline constexpr std::size_t kTacklerCount = 40;
inline constexpr std::size_t kFirstPowerUpIndex = 42;
inline constexpr std::size_t kPowerUpCount = 5;
inline constexpr std::size_t kEndzoneIndex = 47;

struct GameObject {
    int id = 0;                       // tackler and power-up ids overlap; ids matter only among power-ups
    std::string name;
    ObjectType type = ObjectType::Player;
    btRigidBody* rigidBody = nullptr;  // owned by the physics world; its user pointer is this object
    glm::vec3 position{0.0f};         // the body's origin after every physics step
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Owned game objects in the order above; the field holds them (game/game_world.h).
using GameObjectList = std::vector<std::unique_ptr<GameObject>>;

// A new object with type Player (0) and no body.
std::unique_ptr<GameObject> makeGameObject(int id, std::string name, glm::vec3 position);

// Copies every body's motion-state transform into its object's position and rotation.
void syncTransformsFromPhysics(GameObjectList& gameObjects);
