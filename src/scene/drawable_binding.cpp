/*
 * Gives each drawable its own uniform buffer and descriptor set, held by a move-only style owner
 * that destroys the buffer at the end of its life. The set belongs to the pool and is merely
 * forgotten.
 */
#include "scene/drawable_binding.h"

#include "scene/descriptors.h"
#include "scene/object_uniforms.h"

#include <kestrel.h>

#include <utility>

// Emptying the source keeps its destructor from destroying the buffer now owned here.
DrawableBinding::DrawableBinding(DrawableBinding&& other) noexcept
    : uniformBuffer(std::exchange(other.uniformBuffer, VK_NULL_HANDLE)),
      descriptorSet(std::exchange(other.descriptorSet, VK_NULL_HANDLE)) {}

DrawableBinding& DrawableBinding::operator=(DrawableBinding&& other) noexcept {
    // Without this check, self-assignment would destroy the very buffer it is meant to keep.
    if (this != &other) {
        destroyDrawableBinding(*this);
        uniformBuffer = std::exchange(other.uniformBuffer, VK_NULL_HANDLE);
        descriptorSet = std::exchange(other.descriptorSet, VK_NULL_HANDLE);
    }
    return *this;
}

DrawableBinding::~DrawableBinding() { destroyDrawableBinding(*this); }

// The set comes back unwritten, and the pool's remaining count drops although resources is const.
DrawableBinding createDrawableBinding(const RenderResources& resources) {
    DrawableBinding binding;
    binding.uniformBuffer = createObjectUniformBuffer();
    binding.descriptorSet =
        allocateDescriptorSet(resources.device, resources.descriptorPool, resources.objectSetLayout);
    return binding;
}

DrawableBinding createTexturedBinding(const RenderResources& resources, VkImageView texture) {
    DrawableBinding binding = createDrawableBinding(resources);
    writeTexturedObjectDescriptors(resources.device, binding.descriptorSet, binding.uniformBuffer,
                                   resources.directionalLightBuffer, resources.pointLightBuffer, texture,
                                   resources.sampler);
    return binding;
}

// The handle is nulled as it is passed on, so a repeated call does nothing. The GPU must have
// finished with the buffer.
void destroyDrawableBinding(DrawableBinding& binding) {
    if (binding.uniformBuffer != VK_NULL_HANDLE) {
        kstDestroyHostCoherentBufferAndItsBackingMemory(std::exchange(binding.uniformBuffer, VK_NULL_HANDLE));
    }
    binding.descriptorSet = VK_NULL_HANDLE;
}
