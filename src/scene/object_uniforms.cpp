#include "scene/object_uniforms.h"

DirectionalLightUniforms makeDirectionalLight() {
    DirectionalLightUniforms light;
    light.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    light.direction = glm::normalize(glm::vec4(-0.5f, -1.0f, -0.3f, 0.0f));
    return light;
}

PointLightUniforms makePointLight() {
    PointLightUniforms light;
    light.color = glm::vec4(0.0f);
    light.position = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    light.attenuation = glm::vec4(1.0f, 0.4f, 0.1f, 0.0f);
    return light;
}
