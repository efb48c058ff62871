#pragma once
// What one drawn instance owns: its uniform buffer and the descriptor set that points at it. The set is
// allocated from the scene's pool and released with it; only the buffer is destroyed one by one.
#include "scene/render_resources.h"

#include <vulkan/vulkan.h>

// Owns its uniform buffer: moving hands it over, the destructor releases it through the framework.
struct DrawableBinding {
    VkBuffer uniformBuffer = VK_NULL_HANDLE;
    VkDescriptorSet descriptorSet = VK_NULL_HANDLE;

    DrawableBinding() = default;
    DrawableBinding(DrawableBinding&& other) noexcept;
    DrawableBinding& operator=(DrawableBinding&& other) noexcept;
    DrawableBinding(const DrawableBinding&) = delete;
    DrawableBinding& operator=(const DrawableBinding&) = delete;
    ~DrawableBinding();
};

// A zeroed object uniform buffer and a set with the object layout; the set is not written yet.
DrawableBinding createDrawableBinding(const RenderResources& resources);
// A zeroed object uniform buffer and a set written with it, the two light blocks and the texture.
DrawableBinding createTexturedBinding(const RenderResources& resources, VkImageView texture);
// Destroys the uniform buffer now and leaves the binding empty; the set goes with the descriptor pool.
void destroyDrawableBinding(DrawableBinding& binding);
