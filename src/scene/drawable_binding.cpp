#include "scene/drawable_binding.h"

#include "scene/descriptors.h"
#include "scene/object_uniforms.h"

#include <kestrel.h>

DrawableBinding createDrawableBinding(const RenderResources& resources) {
    DrawableBinding binding;
    binding.uniformBuffer = createObjectUniformBuffer();
    binding.descriptorSet =
        allocateDescriptorSet(resources.device, resources.descriptorPool, resources.objectSetLayout);
    return binding;
}

DrawableBinding createTexturedBinding(const RenderResources& resources, VkImageView texture) {
    const DrawableBinding binding = createDrawableBinding(resources);
    writeTexturedObjectDescriptors(resources.device, binding.descriptorSet, binding.uniformBuffer,
                                   resources.directionalLightBuffer, resources.pointLightBuffer, texture,
                                   resources.sampler);
    return binding;
}

void destroyDrawableBinding(const DrawableBinding& binding) {
    kstDestroyHostCoherentBufferAndItsBackingMemory(binding.uniformBuffer);
}
