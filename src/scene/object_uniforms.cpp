/*
 * Creates host-coherent uniform buffers and the scene's fixed light values; each buffer gets its
 * whole contents in the call that creates it, so none is returned with undefined bytes.
 */
#include "scene/object_uniforms.h"

#include <kestrel.h>

#include <vector>

VkBuffer createUniformBuffer(const void* data, VkDeviceSize size) {
    const VkBuffer buffer = kstCreateHostCoherentBufferWithBackingMemory(
        size, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    if (data != nullptr) {
        kstCopyDataIntoHostCoherentBuffer(buffer, data, static_cast<size_t>(size));
    } else {
        const std::vector<unsigned char> zeros(static_cast<size_t>(size), 0);
        kstCopyDataIntoHostCoherentBuffer(buffer, zeros.data(), zeros.size());
    }
    return buffer;
}

VkBuffer createObjectUniformBuffer() { return createUniformBuffer(nullptr, sizeof(ObjectUniforms)); }

DirectionalLightUniforms makeDirectionalLight() {
    DirectionalLightUniforms light;
    light.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    // The vector's length is sqrt(0.25 + 1 + 0.09), about 1.158, which gives about (-0.432,
    // -0.864, -0.259, 0); w has to be 0 here, since it would count towards the length.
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
