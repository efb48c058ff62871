#include "view/banners.h"

#include "geometry/primitives.h"
#include "scene/descriptors.h"
#include "scene/draw_mesh.h"
#include "scene/drawable_binding.h"
#include "scene/object_uniforms.h"
#include "view/hud_lines.h"

#include <kestrel.h>

#include <string>
#include <vector>

namespace {
// Text on identity matrices. The words are red on a black outline: 5.25:1, the most pure red reaches.
ObjectUniforms makeTextUniforms(glm::vec4 color) {
    ObjectUniforms block;
    block.color = color;
    block.modelMatrix = glm::mat4(1.0f);
    block.normalMatrix = glm::mat4(1.0f);
    block.viewProjectionMatrix = glm::mat4(1.0f);
    block.cameraPosition = glm::vec4(0.0f);
    block.materialCoefficients = glm::vec4(1.0f, 1.0f, 0.0f, 1.0f);
    block.switches = glm::ivec4(0);
    block.elapsedMilliseconds = 0.0f;
    return block;
}

// The banner picture fills a strip across the middle half of the screen; the shader flag marks it as an overlay.
ObjectUniforms makeBannerUniforms(glm::vec4 color, OverlayScale scale) {
    ObjectUniforms block{};
    block.color = color;
    block.modelMatrix = bannerModelMatrix(scale);
    block.normalMatrix = glm::mat4(1.0f);
    block.viewProjectionMatrix = glm::mat4(1.0f);
    block.materialCoefficients = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    block.switches = glm::ivec4(0, 0, 1, 0);
    return block;
}

void writeBlockAndTexture(const RenderResources& resources, const DrawableBinding& binding,
                          const ObjectUniforms& block, VkImageView texture) {
    kstCopyDataIntoHostCoherentBuffer(binding.uniformBuffer, &block, sizeof(block));
    writeTexturedObjectDescriptors(resources.device, binding.descriptorSet, binding.uniformBuffer,
                                   resources.directionalLightBuffer, resources.pointLightBuffer, texture,
                                   resources.sampler);
}

const glm::vec4 kTextColor(1.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 kOutlineColor(0.0f, 0.0f, 0.0f, 1.0f);

// Uploads and records one mesh of this frame; its buffers are released after the GPU has used them.
void drawFrameMesh(BannerResources& banners, VkPipeline pipeline, const GeometryData& mesh, VkDescriptorSet set) {
    banners.textMeshesInFlight.push_back(createAndUploadIntoGpuMemory(mesh));
    drawMesh(pipeline, banners.textMeshesInFlight.back(), set, 1);
}

// Writes the blocks of a text and its outline, then records the outline first, so that the words cover it
// even without a depth test.
void drawOutlinedLines(BannerResources& banners, const RenderResources& resources, VkPipeline pipeline,
                       const std::vector<OverlayLine>& lines, OverlayScale scale, const DrawableBinding& text,
                       const DrawableBinding& outline) {
    if (lines.empty()) {
        return;
    }
    writeBlockAndTexture(resources, outline, makeTextUniforms(kOutlineColor), resources.spriteFont.view);
    writeBlockAndTexture(resources, text, makeTextUniforms(kTextColor), resources.spriteFont.view);
    drawFrameMesh(banners, pipeline, overlayOutlineGeometry(lines, scale), outline.descriptorSet);
    drawFrameMesh(banners, pipeline, overlayTextGeometry(lines, scale), text.descriptorSet);
}

void drawBanner(BannerResources& banners, const RenderResources& resources, VkPipeline pipeline,
                const GpuGeometry& quad, const DrawableBinding& binding, glm::vec4 color, VkImageView picture,
                const std::string& word, OverlayScale scale) {
    writeBlockAndTexture(resources, binding, makeBannerUniforms(color, scale), picture);
    drawMesh(pipeline, quad, binding.descriptorSet, 1);
    // The word's first glyph starts at the centre of the screen.
    drawOutlinedLines(banners, resources, pipeline, {OverlayLine{word, 0.0f, 0.0f}}, scale, banners.bannerText,
                      banners.bannerOutline);
}

VkPipeline texturePipelineFor(const RenderResources& resources, const RenderSwitches& switches) {
    return resources.texturePipelines[pipelineTableIndex(switches.wireframeMode, switches.cullModeIndex)];
}
}  // namespace

void createBannerResources(BannerResources& banners, const RenderResources& resources) {
    banners.touchdownBannerMesh = createAndUploadIntoGpuMemory(createBannerQuadGeometry());
    banners.touchdownBanner = createDrawableBinding(resources);
    banners.tackleBannerMesh = createAndUploadIntoGpuMemory(createBannerQuadGeometry());
    banners.tackleBanner = createDrawableBinding(resources);
    banners.hudText = createDrawableBinding(resources);
    banners.bannerText = createDrawableBinding(resources);
    banners.hudOutline = createDrawableBinding(resources);
    banners.bannerOutline = createDrawableBinding(resources);
}

void releaseFinishedTextMeshes(BannerResources& banners) {
    banners.textMeshesInFlight.clear();
}

void drawHud(BannerResources& banners, const RenderResources& resources, const DrawnState& state,
             OverlayScale scale) {
    drawOutlinedLines(banners, resources, texturePipelineFor(resources, state.switches),
                      composeHudLines(state.play, state.score), scale, banners.hudText, banners.hudOutline);
}

void drawOutcomeBanners(BannerResources& banners, const RenderResources& resources, const DrawnState& state,
                        OverlayScale scale) {
    const Outcome outcome = state.play.firstOutcome;
    if (outcome == Outcome::None) {
        return;
    }
    const VkPipeline pipeline = texturePipelineFor(resources, state.switches);
    // Only the outcome that came first is shown: two banners on one strip would garble each other's words.
    if (outcome == Outcome::Touchdown) {
        drawBanner(banners, resources, pipeline, banners.touchdownBannerMesh, banners.touchdownBanner,
                   glm::vec4(1.0f, 1.0f, 1.0f, 1.0f), resources.win.view, "TOUCHDOWN", scale);
    } else {
        drawBanner(banners, resources, pipeline, banners.tackleBannerMesh, banners.tackleBanner,
                   glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), resources.lose.view, "TACKLED", scale);
    }
}
