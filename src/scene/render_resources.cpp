/*
 * Creates and destroys the Vulkan objects that the scene's drawables share. Creation runs in
 * dependency order: bindings before pipelines and set layout, upload command pool before textures.
 * RenderResources declares no destructor of its own, so a filled value has to reach
 * destroyRenderResources, either directly or through OwnedRenderResources. A non-null device is
 * the mark of a filled value.
 */
#include "scene/render_resources.h"

#include "core/log.h"
#include "scene/descriptors.h"
#include "scene/object_uniforms.h"

#include <kestrel.h>
#include <mxt.h>

RenderResources createRenderResources(VkPhysicalDevice physicalDevice, VkDevice device, VkQueue queue,
                                      uint32_t queueFamilyIndex, const MxtFormatPropertiesQuery& formats) {
    RenderResources resources;
    resources.device = device;
    resources.queue = queue;
    // The same bindings go into both pipeline tables and the object set layout, which keeps sets
    // allocated with that layout compatible with every pipeline in the tables.
    resources.objectBindings = objectDescriptorSetLayoutBindings();
    resources.texturePipelines =
        createPipelineTable("assets/shaders/texture.vert", "assets/shaders/texture.frag", resources.objectBindings);
    resources.powerupPipelines =
        createPipelineTable("assets/shaders/powerup.vert", "assets/shaders/powerup.frag", resources.objectBindings);
    resources.descriptorPool = createSceneDescriptorPool(device);
    resources.objectSetLayout = createObjectDescriptorSetLayout(device, resources.objectBindings);
    const DirectionalLightUniforms directionalLight = makeDirectionalLight();
    const PointLightUniforms pointLight = makePointLight();
    // The bytes are copied into the buffers, so these no longer depend on the two locals
    // afterwards.
    resources.directionalLightBuffer = createUniformBuffer(&directionalLight, sizeof(directionalLight));
    resources.pointLightBuffer = createUniformBuffer(&pointLight, sizeof(pointLight));

    // The upload pool's creation adds no line to the start-up log; its failure is fatal like every other.
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Command buffers from this pool may be submitted only to queues of this family, so queue has
    // to belong to it.
    poolInfo.queueFamilyIndex = queueFamilyIndex;
    mxtRequireVulkanSuccess(vkCreateCommandPool(device, &poolInfo, nullptr, &resources.uploadCommandPool),
                            "vkCreateCommandPool", kSourceMain, __LINE__);

    const VkCommandPool pool = resources.uploadCommandPool;
    resources.wood = loadDdsTexture({"assets/textures/wood_texture.dds"}, device, queue, pool);
    // No object draws the tiles; they are loaded all the same, so a missing tiles file still ends the start-up.
    resources.tiles = loadDdsTexture({"assets/textures/tiles_diffuse.dds"}, device, queue, pool);
    resources.fieldMarkings = loadDdsTexture({"assets/textures/footballfield_fennick_no_grass.dds"}, device, queue, pool);
    resources.spriteFont = loadDdsTexture({"assets/fonts/spritefont.dds"}, device, queue, pool);
    resources.generatedField = createFieldTexture(device, queue, pool, formats ? formats : mxtDeviceFormatQuery(physicalDevice));
    resources.win = loadDdsTexture({"assets/textures/texture_win.dds"}, device, queue, pool);
    resources.lose = loadDdsTexture({"assets/textures/texture_lose.dds"}, device, queue, pool);
    resources.sampler = createTextureSampler(device);
    return resources;
}

void destroyRenderResources(RenderResources& resources) {
    vkDestroyDescriptorSetLayout(resources.device, resources.objectSetLayout, nullptr);
    vkDestroyDescriptorPool(resources.device, resources.descriptorPool.handle, nullptr);
    vkDestroySampler(resources.device, resources.sampler, nullptr);
    kstDestroyHostCoherentBufferAndItsBackingMemory(resources.pointLightBuffer);
    kstDestroyHostCoherentBufferAndItsBackingMemory(resources.directionalLightBuffer);
    for (const TextureImage* texture : {&resources.wood, &resources.tiles, &resources.fieldMarkings,
                                        &resources.spriteFont, &resources.generatedField, &resources.win,
                                        &resources.lose}) {
        destroyTexture(resources.device, *texture);
    }
    // Each upload was waited for before its texture was returned, so no upload from this file is
    // still pending in the pool.
    vkDestroyCommandPool(resources.device, resources.uploadCommandPool, nullptr);
    // Both tables have six entries, so one index walks them together.
    for (size_t k = 0; k < resources.texturePipelines.size(); ++k) {
        kstDestroyGraphicsPipeline(resources.powerupPipelines[k]);
        kstDestroyGraphicsPipeline(resources.texturePipelines[k]);
    }
    // Clearing the handles also makes device null, so a later ~OwnedRenderResources skips this
    // object instead of destroying everything twice.
    resources = RenderResources{};
}

OwnedRenderResources::~OwnedRenderResources() {
    // createRenderResources stores the device it was given, so null means never filled or already
    // destroyed.
    if (resources.device != VK_NULL_HANDLE) {
        destroyRenderResources(resources);
    }
}
