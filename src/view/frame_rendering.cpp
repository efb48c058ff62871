#include "view/frame_rendering.h"

#include "game/game_objects.h"
#include "game/game_state.h"
#include "game/game_world.h"
#include "scene/draw_mesh.h"
#include "scene/object_uniforms.h"
#include "scene/view_frustum.h"
#include "view/banners.h"
#include "view/render_switches.h"
#include "view/scene_drawables.h"

#include <glm/gtc/matrix_transform.hpp>
#include <kestrel.h>
#include <mxt.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace {
struct FrameRenderingState {
    FrameRenderingSetup setup;
    bool configured = false;
    bool screenshotFailed = false;
    bool swapchainRecreationRequested = false;
    ObjectUniforms frameUniforms{};
    // This frame's view when draws outside it are skipped, and for each tackler and power-up whether the
    // block last written (with that frame's camera) puts it wholly outside; false until the first write.
    std::optional<ViewFrustum> view;
    std::array<bool, kTacklerCount> tacklerOutsideView{};
    std::array<bool, kPowerUpCount> powerUpOutsideView{};
};
FrameRenderingState frameRendering;

constexpr float kPi = 3.1415927f;

glm::mat4 rotateAboutY(float radians) { return glm::rotate(glm::mat4(1.0f), radians, glm::vec3(0.0f, 1.0f, 0.0f)); }
glm::mat4 translateBy(glm::vec3 offset) { return glm::translate(glm::mat4(1.0f), offset); }
glm::mat4 scaleBy(float factor) { return glm::scale(glm::mat4(1.0f), glm::vec3(factor)); }

// powerup.vert turns the mesh about its own y axis and lifts it by up to bobHeight in the world.
constexpr float kPowerUpBobHeight = 0.15f;

BoundingSphere animatedPowerUpSphere(const BoundingSphere& bounds, const glm::mat4& model) {
    BoundingSphere sphere = transformSphere(sphereForAnyTurnAboutY(bounds), model);
    sphere.radius += kPowerUpBobHeight;
    return sphere;
}

// Only when draws outside the view are skipped can a sphere be found outside it.
bool isOutsideThisView(const BoundingSphere& sphere) {
    return frameRendering.view && isOutsideFrustum(*frameRendering.view, sphere);
}

// Writes one object's fields into the working block and copies the whole block into its buffer.
void writeObjectBlock(VkBuffer buffer, glm::vec4 color, const glm::mat4& model, int shaderFlag) {
    ObjectUniforms& block = frameRendering.frameUniforms;
    block.color = color;
    block.modelMatrix = model;
    block.normalMatrix = glm::transpose(glm::inverse(model));
    block.materialCoefficients = kSceneMaterialCoefficients;
    block.switches.z = shaderFlag;
    block.switches.w = 0;
    kstCopyDataIntoHostCoherentBuffer(buffer, &block, sizeof(block));
}

// Writes this frame's scene blocks; with allInstances every tackler and power-up is written, not only those
// whose time has come.
void writeSceneBlocks(std::int64_t elapsedMilliseconds, bool allInstances) {
    const FrameCamera& camera = frameRendering.setup.camera;
    const SceneDrawables& scene = sceneDrawables;
    ObjectUniforms& block = frameRendering.frameUniforms;
    const auto elapsed = static_cast<float>(elapsedMilliseconds);
    block.switches.x = showNormals ? 1 : 0;
    block.switches.y = showTexcoords ? 1 : 0;
    block.elapsedMilliseconds = elapsed;

    const glm::mat4 projection = mxtCreatePerspectiveProjection(camera.fieldOfViewRadians, camera.aspectRatio,
                                                                camera.nearDistance, camera.farDistance);
    const MxtFollowView view = mxtComputeFollowView(playerPosition, projection);
    block.viewProjectionMatrix = view.viewProjection;
    block.cameraPosition = glm::vec4(view.eye, 1.0f);
    if (frameRendering.setup.cullToView) {
        frameRendering.view = viewFrustumOf(view.viewProjection);
    }

    const glm::vec4 white(1.0f);
    writeObjectBlock(scene.faceMask.uniformBuffer, white,
                     translateBy(playerPosition) * rotateAboutY(kPi / 2.0f) * scaleBy(0.2f), 0);
    writeObjectBlock(scene.longPlane.uniformBuffer, white,
                     rotateAboutY(kPi / 2.0f) * translateBy(glm::vec3(50.0f, -1.0f, 0.0f)), 0);
    writeObjectBlock(scene.shortPlane.uniformBuffer, white,
                     rotateAboutY(kPi / 2.0f) * translateBy(glm::vec3(50.0f, -0.99f, 0.0f)), 0);
    // Tackler i is written once more than 10 i ms have passed, power-up k once more than 100 k ms.
    for (std::size_t i = 0; i < kTacklerCount && (allInstances || static_cast<float>(i) < elapsed / 10.0f); ++i) {
        const glm::vec3 position = gameObjects[kFirstTacklerIndex + i]->position;
        const glm::mat4 model = translateBy(position) * rotateAboutY(kPi);
        writeObjectBlock(scene.tacklers[i].uniformBuffer, white, model, 0);
        frameRendering.tacklerOutsideView[i] = isOutsideThisView(transformSphere(scene.tacklerBounds, model));
    }
    for (std::size_t k = 0; k < kPowerUpCount && (allInstances || static_cast<float>(k) < elapsed / 100.0f); ++k) {
        const glm::vec3 position = gameObjects[kFirstPowerUpIndex + k]->position + glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::mat4 model = translateBy(position) * scaleBy(0.2f) * rotateAboutY(kPi);
        writeObjectBlock(scene.powerUps[k].uniformBuffer, glm::vec4(1.0f, 1.0f, 0.0f, 1.0f), model, 1);
        frameRendering.powerUpOutsideView[k] = isOutsideThisView(animatedPowerUpSphere(scene.powerUpBounds, model));
    }
}

// Trees get a fresh block: no display switches and no time.
void writeTreeBlock(VkBuffer buffer, glm::vec3 position) {
    ObjectUniforms& block = frameRendering.frameUniforms;
    const glm::mat4 viewProjection = block.viewProjectionMatrix;
    const glm::vec4 cameraPosition = block.cameraPosition;
    block = ObjectUniforms{};
    block.viewProjectionMatrix = viewProjection;
    block.cameraPosition = cameraPosition;
    writeObjectBlock(buffer, glm::vec4(1.0f), translateBy(position), 0);
}

void recordSceneDraws(const RenderResources& resources) {
    const SceneDrawables& scene = sceneDrawables;
    const int entry = pipelineTableIndex(wireframeMode, cullModeIndex);
    const VkPipeline texturePipeline = resources.texturePipelines[entry];
    const VkPipeline powerupPipeline = resources.powerupPipelines[entry];

    drawHud(resources, wireframeMode, cullModeIndex);
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        if (!frameRendering.tacklerOutsideView[i]) {
            drawMesh(texturePipeline, scene.tacklerMesh, scene.tacklers[i].descriptorSet, 1);
        }
    }
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        if (collectedPowerUps.count(gameObjects[kFirstPowerUpIndex + k]->id) == 0 &&
            !frameRendering.powerUpOutsideView[k]) {
            drawMesh(powerupPipeline, scene.powerUpMesh, scene.powerUps[k].descriptorSet, 1);
        }
    }
    for (std::size_t j = 0; j < scene.treePositions.size(); ++j) {
        writeTreeBlock(scene.trees[j].uniformBuffer, scene.treePositions[j]);
        if (!isOutsideThisView(transformSphere(scene.treeBounds, translateBy(scene.treePositions[j])))) {
            drawMesh(texturePipeline, scene.treeMesh, scene.trees[j].descriptorSet, 1);
        }
    }
    drawOutcomeBanners(resources, wireframeMode, cullModeIndex);
    drawMesh(texturePipeline, scene.shortPlaneMesh, scene.shortPlane.descriptorSet, 1);
    drawMesh(texturePipeline, scene.longPlaneMesh, scene.longPlane.descriptorSet, 1);
    drawMesh(texturePipeline, scene.faceMaskMesh, scene.faceMask.descriptorSet, 1);
}

// Recorded after the render pass and before the frame is presented, so the copy sees the finished picture.
MxtScreenshotCopy recordScreenshotCopy() {
    const ScreenshotTarget& target = frameRendering.setup.screenshot;
    kstEndRenderPass();
    return mxtRecordScreenshotCopy(kstGetCurrentCommandBuffer(),
                                   target.swapchainImages[kstGetCurrentSwapchainImageIndex()], target.extent.width,
                                   target.extent.height, target.device, target.physicalDevice);
}

void writeScreenshot(MxtScreenshotCopy& copy) {
    const ScreenshotTarget& target = frameRendering.setup.screenshot;
    kstWaitForPresentedFrame();
    frameRendering.screenshotFailed = !mxtWriteScreenshot(copy, target.baseName, target.format);
}

// Brings the swapchain to the window's size when asked or when the driver found it out of date; false when
// there is nothing to draw into.
bool swapchainReadyForFrame() {
    FrameRenderingSetup& setup = frameRendering.setup;
    if (!frameRendering.swapchainRecreationRequested && !kstSwapchainNeedsRecreation()) {
        return true;
    }
    if (!setup.recreateSwapchain) {
        return true;
    }
    RecreatedSwapchain recreated = setup.recreateSwapchain();
    if (recreated.extent.width == 0 || recreated.extent.height == 0) {
        return false;  // asked again before the next frame
    }
    frameRendering.swapchainRecreationRequested = false;
    setup.camera.aspectRatio =
        static_cast<float>(recreated.extent.width) / static_cast<float>(recreated.extent.height);
    setup.screenshot.extent = recreated.extent;
    setup.screenshot.swapchainImages = std::move(recreated.images);
    return true;
}
}  // namespace

void requestSwapchainRecreation() { frameRendering.swapchainRecreationRequested = true; }

void configureFrameRendering(FrameRenderingSetup setup) {
    frameRendering = FrameRenderingState{};
    frameRendering.setup = std::move(setup);
    frameRendering.configured = frameRendering.setup.resources != nullptr;
}

double renderFrame(std::int64_t elapsedMilliseconds) {
    if (!frameRendering.configured) {
        return 0.0;
    }
    // The uniform blocks and last frame's text meshes may still be in use until the previous frame has finished,
    // so they are written and released only after this wait.
    if (!swapchainReadyForFrame()) {
        return 0.0;
    }
    const double waitSeconds = kstWaitForNextSwapchainImage();
    if (!kstSwapchainImageAcquired()) {
        return waitSeconds;  // out of date: the next frame recreates the swapchain first
    }
    releaseFinishedTextMeshes();
    writeSceneBlocks(elapsedMilliseconds, false);
    kstStartRecordingCommands();
    recordSceneDraws(*frameRendering.setup.resources);
    const bool takeScreenshot = frameRendering.setup.screenshot.enabled;
    MxtScreenshotCopy screenshot;
    if (takeScreenshot) {
        screenshot = recordScreenshotCopy();
    }
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    if (takeScreenshot) {
        writeScreenshot(screenshot);
    }
    return waitSeconds;
}

bool screenshotFailed() { return frameRendering.screenshotFailed; }

void writeStartingInstanceBlocks() {
    if (!frameRendering.configured) {
        return;
    }
    // A block without time marks a tree for the shaders, so these blocks carry at least one millisecond.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime);
    writeSceneBlocks(std::max<std::int64_t>(1, elapsed.count()), true);
}
