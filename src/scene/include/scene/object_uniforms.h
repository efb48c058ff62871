#pragma once
// The uniform blocks every drawable's shaders read, laid out as GLSL std140 blocks.
// Matrices are column-major 4 x 4 floats; the shaders declare the same fields in the same order.
#include <glm/glm.hpp>
#include <vulkan/vulkan.h>

#include <cstddef>

struct ObjectUniforms {
    glm::vec4 color{0.0f};
    glm::mat4 modelMatrix{0.0f};
    glm::mat4 normalMatrix{0.0f};
    glm::mat4 viewProjectionMatrix{0.0f};
    glm::vec4 cameraPosition{0.0f};
    glm::vec4 materialCoefficients{0.0f};
    glm::ivec4 switches{0};  // x: show normals, y: show texture coordinates, z: shader flag, w: 0
    float elapsedMilliseconds = 0.0f;
};
static_assert(sizeof(ObjectUniforms) == 260);
static_assert(offsetof(ObjectUniforms, color) == 0);
static_assert(offsetof(ObjectUniforms, modelMatrix) == 16);
static_assert(offsetof(ObjectUniforms, normalMatrix) == 80);
static_assert(offsetof(ObjectUniforms, viewProjectionMatrix) == 144);
static_assert(offsetof(ObjectUniforms, cameraPosition) == 208);
static_assert(offsetof(ObjectUniforms, materialCoefficients) == 224);
static_assert(offsetof(ObjectUniforms, switches) == 240);
static_assert(offsetof(ObjectUniforms, elapsedMilliseconds) == 256);

struct DirectionalLightUniforms {
    glm::vec4 color{0.0f};
    glm::vec4 direction{0.0f};
};
static_assert(sizeof(DirectionalLightUniforms) == 32);

struct PointLightUniforms {
    glm::vec4 color{0.0f};
    glm::vec4 position{0.0f};
    glm::vec4 attenuation{0.0f};
};
static_assert(sizeof(PointLightUniforms) == 48);

// The material of every scene object: ambient, diffuse, specular, shininess.
inline constexpr glm::vec4 kSceneMaterialCoefficients{0.1f, 0.7f, 0.1f, 2.0f};

// A host-coherent uniform buffer of size bytes filled with data (or zeroed when data is null); the caller
// destroys it with kstDestroyHostCoherentBufferAndItsBackingMemory.
VkBuffer createUniformBuffer(const void* data, VkDeviceSize size);
// A zeroed ObjectUniforms buffer: an object whose block was never written draws nothing visible.
VkBuffer createObjectUniformBuffer();

// White light from above and to the side.
DirectionalLightUniforms makeDirectionalLight();
// A black point light: the shaders have one, the scene does not use it.
PointLightUniforms makePointLight();
