/*
 * Draws the overlay on top of the scene: the truck count, the pause and replay hints, and the
 * picture with a word once the play is decided. The resources are created once, while text
 * geometry is rebuilt for every line in every frame and kept until the GPU has finished with it.
 * Each frame therefore releases the old text meshes first, then records the HUD and the outcome
 * banner. Each of the two draw calls fills its own text binding before recording any line that
 * uses it.
 */
#include "view/banners.h"

#include "geometry/primitives.h"
#include "geometry/text_quads.h"
#include "scene/descriptors.h"
#include "scene/draw_mesh.h"
#include "scene/drawable_binding.h"
#include "scene/object_uniforms.h"

#include <glm/gtc/matrix_transform.hpp>
#include <kestrel.h>

#include <string>

namespace {
// Both the glyph size handed to the text geometry and the advance that centring assumes, so the
// two stay in step.
constexpr float kGlyphSize = 0.05f;
// Centring counts characters: PAUSED has 6, so it is 0.3 wide and starts at x = -0.15.
constexpr const char* kPausedLine = "PAUSED";
constexpr const char* kResumeLine = "P: RESUME";
// The spaces count too: 25 characters are 1.25 wide, so the line starts at x = -0.625. More than
// 40 would run past the screen's edges at -1 and 1.
constexpr const char* kAfterOutcomeLine = "R: PLAY AGAIN   ESC: QUIT";

// The start x that centres a line of fixed-advance glyphs on the screen.
float centredX(const std::string& text) { return -0.5f * kGlyphSize * static_cast<float>(text.size()); }

// Red text on identity matrices.
ObjectUniforms makeTextUniforms() {
    // Nothing is zeroed here, so a field added to the block needs a value below as well.
    ObjectUniforms block;
    block.color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    block.modelMatrix = glm::mat4(1.0f);
    block.normalMatrix = glm::mat4(1.0f);
    // With no camera in the matrix the vertices are already screen coordinates, so text stays put
    // while the view follows the runner.
    block.viewProjectionMatrix = glm::mat4(1.0f);
    block.cameraPosition = glm::vec4(0.0f);
    block.materialCoefficients = glm::vec4(1.0f, 1.0f, 0.0f, 1.0f);
    // Zero switches keep the normals and texcoords displays off the text, whatever the scene is
    // showing.
    block.switches = glm::ivec4(0);
    block.elapsedMilliseconds = 0.0f;
    return block;
}

// The banner picture fills a strip across the middle half of the screen; the shader flag marks it as an overlay.
ObjectUniforms makeBannerUniforms(glm::vec4 color) {
    // The braces give the camera position and the time, which are not set below, defined values.
    ObjectUniforms block{};
    block.color = color;
    // The scale acts first and halves only the height; the shift then changes only the depth.
    block.modelMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -0.01f)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.5f, 1.0f));
    block.normalMatrix = glm::mat4(1.0f);
    block.viewProjectionMatrix = glm::mat4(1.0f);
    block.materialCoefficients = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    block.switches = glm::ivec4(0, 0, 1, 0);
    return block;
}

// Call this before recording a draw that uses the binding: updating a descriptor set that is
// already bound can invalidate the command buffer. The binding has a single uniform buffer, so a
// second write in the same frame would also change the draws recorded earlier.
void writeBlockAndTexture(const RenderResources& resources, const DrawableBinding& binding,
                          const ObjectUniforms& block, VkImageView texture) {
    kstCopyDataIntoHostCoherentBuffer(binding.uniformBuffer, &block, sizeof(block));
    writeTexturedObjectDescriptors(resources.device, binding.descriptorSet, binding.uniformBuffer,
                                   resources.directionalLightBuffer, resources.pointLightBuffer, texture,
                                   resources.sampler);
}

// Builds, uploads and records one line of text; its buffers are released after the GPU has used them.
void drawTextLine(BannerResources& banners, VkPipeline pipeline, const std::string& text, float x, float y,
                  VkDescriptorSet set) {
    // The position is baked into the vertices, which lets several lines share one uniform block
    // and descriptor set. The mesh is stored before it is drawn because the recorded commands
    // refer to its buffers after this function returns.
    banners.textMeshesInFlight.push_back(createAndUploadIntoGpuMemory(createTextGeometry(text, x, y, kGlyphSize)));
    drawMesh(pipeline, banners.textMeshesInFlight.back(), set, 1);
}

// The picture is recorded before the word that goes over it. The word uses the bannerText set,
// which the caller must have written already.
void drawBanner(BannerResources& banners, const RenderResources& resources, VkPipeline pipeline,
                const GpuGeometry& quad, const DrawableBinding& binding, glm::vec4 color, VkImageView picture,
                const std::string& word) {
    writeBlockAndTexture(resources, binding, makeBannerUniforms(color), picture);
    drawMesh(pipeline, quad, binding.descriptorSet, 1);
    drawTextLine(banners, pipeline, word, 0.0f, 0.0f, banners.bannerText.descriptorSet);
}

// The overlay follows the player's wireframe and culling switches, like the textured scene
// objects.
VkPipeline texturePipelineFor(const RenderResources& resources, const RenderSwitches& switches) {
    return resources.texturePipelines[pipelineTableIndex(switches.wireframeMode, switches.cullModeIndex)];
}
}  // namespace

// Text gets bindings but no meshes here, since its geometry changes with its content. Each banner
// has its own binding because colour and picture are written per binding.
void createBannerResources(BannerResources& banners, const RenderResources& resources) {
    banners.hudBandMesh = createAndUploadIntoGpuMemory(createHudBandGeometry());
    banners.hudBand = createDrawableBinding(resources);
    banners.touchdownBannerMesh = createAndUploadIntoGpuMemory(createBannerQuadGeometry());
    banners.touchdownBanner = createDrawableBinding(resources);
    banners.tackleBannerMesh = createAndUploadIntoGpuMemory(createBannerQuadGeometry());
    banners.tackleBanner = createDrawableBinding(resources);
    banners.hudText = createDrawableBinding(resources);
    banners.bannerText = createDrawableBinding(resources);
}

// Clearing destroys the meshes, so the frame that drew them must have finished on the GPU.
// renderFrame calls this after its wait for the next swapchain image.
void releaseFinishedTextMeshes(BannerResources& banners) {
    banners.textMeshesInFlight.clear();
}

void drawHud(BannerResources& banners, const RenderResources& resources, const DrawnState& state) {
    const VkPipeline pipeline = texturePipelineFor(resources, state.switches);
    const VkDescriptorSet set = banners.hudText.descriptorSet;
    // One write serves all the lines below, which differ only in their vertices.
    writeBlockAndTexture(resources, banners.hudText, makeTextUniforms(), resources.spriteFont.view);
    drawTextLine(banners, pipeline, "Trucks: " + std::to_string(state.play.truckMoves), -0.95f, -0.9f, set);
    // The hint sits 0.1, two glyph sizes, below the title, as y grows downwards.
    if (state.play.paused) {
        drawTextLine(banners, pipeline, kPausedLine, centredX(kPausedLine), -0.5f, set);
        drawTextLine(banners, pipeline, kResumeLine, centredX(kResumeLine), -0.4f, set);
    }
    // Below the banner strip, which ends at y = 0.1.
    if (state.play.firstOutcome != Outcome::None) {
        drawTextLine(banners, pipeline, kAfterOutcomeLine, centredX(kAfterOutcomeLine), 0.25f, set);
    }
}

void drawOutcomeBanners(BannerResources& banners, const RenderResources& resources, const DrawnState& state) {
    const Outcome outcome = state.play.firstOutcome;
    // Leaving here also means that the else branch below can only be a tackle; a new Outcome value
    // would need a branch of its own.
    if (outcome == Outcome::None) {
        return;
    }
    const VkPipeline pipeline = texturePipelineFor(resources, state.switches);
    // This has to come before drawBanner, which writes only the picture's binding and takes the
    // word's as ready.
    writeBlockAndTexture(resources, banners.bannerText, makeTextUniforms(), resources.spriteFont.view);
    // Only the outcome that came first is shown: two banners on one strip would garble each other's words.
    if (outcome == Outcome::Touchdown) {
        drawBanner(banners, resources, pipeline, banners.touchdownBannerMesh, banners.touchdownBanner,
                   glm::vec4(1.0f, 1.0f, 1.0f, 1.0f), resources.win.view, "TOUCHDOWN");
    } else {
        drawBanner(banners, resources, pipeline, banners.tackleBannerMesh, banners.tackleBanner,
                   glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), resources.lose.view, "TACKLED");
    }
}
