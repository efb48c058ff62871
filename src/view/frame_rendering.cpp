#include "view/frame_rendering.h"

#include "core/log.h"
#include "core/screenshot_folder.h"
#include "scene/detail_level_choice.h"
#include "scene/draw_mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <kestrel.h>
#include <mxt.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

namespace {
constexpr float kPi = 3.1415927f;

glm::mat4 rotateAboutY(float radians) { return glm::rotate(glm::mat4(1.0f), radians, glm::vec3(0.0f, 1.0f, 0.0f)); }
glm::mat4 translateBy(glm::vec3 offset) { return glm::translate(glm::mat4(1.0f), offset); }
glm::mat4 scaleBy(float factor) { return glm::scale(glm::mat4(1.0f), glm::vec3(factor)); }

// powerup.vert turns the mesh about its own y axis and lifts it by up to bobHeight in the world.
constexpr float kPowerUpBobHeight = 0.15f;
constexpr float kPowerUpScale = 0.2f;

BoundingSphere animatedPowerUpSphere(const BoundingSphere& bounds, const glm::mat4& model) {
    BoundingSphere sphere = transformSphere(sphereForAnyTurnAboutY(bounds), model);
    sphere.radius += kPowerUpBobHeight;
    return sphere;
}

// Only when draws outside the view are skipped can a sphere be found outside it.
bool isOutsideThisView(const FrameRenderer& renderer, const BoundingSphere& sphere) {
    return renderer.view && isOutsideFrustum(*renderer.view, sphere);
}

// The level a mesh with these levels is drawn at with the sphere that holds it and the model's largest scale.
std::size_t levelFor(const FrameRenderer& renderer, const std::vector<DetailLevel>& levels,
                     const BoundingSphere& sphere, float modelScale) {
    const float distance = nearestViewDistance(renderer.frameUniforms.viewProjectionMatrix, sphere);
    return chooseDetailLevel(levels, modelScale, distance, renderer.projection,
                             renderer.setup.screenshot.extent.height);
}

// Writes one object's fields into the working block and copies the whole block into its buffer.
void writeObjectBlock(ObjectUniforms& block, VkBuffer buffer, glm::vec4 color, const glm::mat4& model,
                      int shaderFlag) {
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
void writeSceneBlocks(FrameRenderer& renderer, const DrawnState& state, std::int64_t elapsedMilliseconds,
                      bool allInstances) {
    const FrameCamera& camera = renderer.setup.camera;
    const SceneDrawables& scene = *renderer.setup.scene;
    ObjectUniforms& block = renderer.frameUniforms;
    const glm::vec3 playerPosition = state.play.playerPosition;
    const auto elapsed = static_cast<float>(elapsedMilliseconds);
    block.switches.x = state.switches.showNormals ? 1 : 0;
    block.switches.y = state.switches.showTexcoords ? 1 : 0;
    block.elapsedMilliseconds = elapsed;

    const glm::mat4 projection = mxtCreatePerspectiveProjection(camera.fieldOfViewRadians, camera.aspectRatio,
                                                                camera.nearDistance, camera.farDistance);
    const MxtFollowView view = mxtComputeFollowView(playerPosition, projection);
    block.viewProjectionMatrix = view.viewProjection;
    renderer.projection = projection;
    block.cameraPosition = glm::vec4(view.eye, 1.0f);
    if (renderer.setup.cullToView) {
        renderer.view = viewFrustumOf(view.viewProjection);
    }

    const glm::vec4 white(1.0f);
    writeObjectBlock(block, scene.faceMask.uniformBuffer, white,
                     translateBy(playerPosition) * rotateAboutY(kPi / 2.0f) * scaleBy(0.2f), 0);
    writeObjectBlock(block, scene.longPlane.uniformBuffer, white,
                     rotateAboutY(kPi / 2.0f) * translateBy(glm::vec3(50.0f, -1.0f, 0.0f)), 0);
    writeObjectBlock(block, scene.shortPlane.uniformBuffer, white,
                     rotateAboutY(kPi / 2.0f) * translateBy(glm::vec3(50.0f, -0.99f, 0.0f)), 0);
    // Tackler i is written once more than 10 i ms have passed, power-up k once more than 100 k ms.
    for (std::size_t i = 0; i < kTacklerCount && (allInstances || static_cast<float>(i) < elapsed / 10.0f); ++i) {
        const glm::vec3 position = state.gameObjects[kFirstTacklerIndex + i]->position;
        const glm::mat4 model = translateBy(position) * rotateAboutY(kPi);
        writeObjectBlock(block, scene.tacklers[i].uniformBuffer, white, model, 0);
        const BoundingSphere sphere = transformSphere(scene.tacklerBounds, model);
        renderer.tacklerOutsideView[i] = isOutsideThisView(renderer, sphere);
        renderer.tacklerLevel[i] = levelFor(renderer, scene.tacklerLevels, sphere, 1.0f);
    }
    for (std::size_t k = 0; k < kPowerUpCount && (allInstances || static_cast<float>(k) < elapsed / 100.0f); ++k) {
        const glm::vec3 position = state.gameObjects[kFirstPowerUpIndex + k]->position + glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::mat4 model = translateBy(position) * scaleBy(kPowerUpScale) * rotateAboutY(kPi);
        writeObjectBlock(block, scene.powerUps[k].uniformBuffer, glm::vec4(1.0f, 1.0f, 0.0f, 1.0f), model, 1);
        const BoundingSphere sphere = animatedPowerUpSphere(scene.powerUpBounds, model);
        renderer.powerUpOutsideView[k] = isOutsideThisView(renderer, sphere);
        renderer.powerUpLevel[k] = levelFor(renderer, scene.powerUpLevels, sphere, kPowerUpScale);
    }
}

// Trees get a fresh block: no display switches and no time.
void writeTreeBlock(ObjectUniforms& block, VkBuffer buffer, glm::vec3 position) {
    const glm::mat4 viewProjection = block.viewProjectionMatrix;
    const glm::vec4 cameraPosition = block.cameraPosition;
    block = ObjectUniforms{};
    block.viewProjectionMatrix = viewProjection;
    block.cameraPosition = cameraPosition;
    writeObjectBlock(block, buffer, glm::vec4(1.0f), translateBy(position), 0);
}

void recordSceneDraws(FrameRenderer& renderer, const DrawnState& state) {
    const RenderResources& resources = *renderer.setup.resources;
    const SceneDrawables& scene = *renderer.setup.scene;
    BannerResources& banners = *renderer.setup.banners;
    const int entry = pipelineTableIndex(state.switches.wireframeMode, state.switches.cullModeIndex);
    const VkPipeline texturePipeline = resources.texturePipelines[entry];
    const VkPipeline powerupPipeline = resources.powerupPipelines[entry];

    // The wireframe shows the meshes' own triangles, so it shows them in full.
    const bool fullDetail = state.switches.wireframeMode != 0;
    const auto drawnLevel = [fullDetail](std::size_t chosen) { return fullDetail ? 0 : chosen; };

    drawHud(banners, resources, state, renderer.setup.overlay);
    for (std::size_t i = 0; i < kTacklerCount; ++i) {
        if (!renderer.tacklerOutsideView[i]) {
            drawMeshLevel(texturePipeline, scene.tacklerMesh, scene.tacklerLevels[drawnLevel(renderer.tacklerLevel[i])],
                          scene.tacklers[i].descriptorSet);
        }
    }
    for (std::size_t k = 0; k < kPowerUpCount; ++k) {
        if (state.play.collectedPowerUps.count(state.gameObjects[kFirstPowerUpIndex + k]->id) == 0 &&
            !renderer.powerUpOutsideView[k]) {
            drawMeshLevel(powerupPipeline, scene.powerUpMesh, scene.powerUpLevels[drawnLevel(renderer.powerUpLevel[k])],
                          scene.powerUps[k].descriptorSet);
        }
    }
    for (std::size_t j = 0; j < scene.treePositions.size(); ++j) {
        writeTreeBlock(renderer.frameUniforms, scene.trees[j].uniformBuffer, scene.treePositions[j]);
        const BoundingSphere sphere = transformSphere(scene.treeBounds, translateBy(scene.treePositions[j]));
        if (!isOutsideThisView(renderer, sphere)) {
            const std::size_t level = drawnLevel(levelFor(renderer, scene.treeLevels, sphere, 1.0f));
            drawMeshLevel(texturePipeline, scene.treeMesh, scene.treeLevels[level], scene.trees[j].descriptorSet);
        }
    }
    drawOutcomeBanners(banners, resources, state, renderer.setup.overlay);
    drawMesh(texturePipeline, scene.shortPlaneMesh, scene.shortPlane.descriptorSet, 1);
    drawMesh(texturePipeline, scene.longPlaneMesh, scene.longPlane.descriptorSet, 1);
    drawMesh(texturePipeline, scene.faceMaskMesh, scene.faceMask.descriptorSet, 1);
}

// Recorded after the render pass and before the frame is presented, so the copy sees the finished picture.
MxtScreenshotCopy recordScreenshotCopy(const ScreenshotTarget& target) {
    kstEndRenderPass();
    return mxtRecordScreenshotCopy(kstGetCurrentCommandBuffer(),
                                   target.swapchainImages[kstGetCurrentSwapchainImageIndex()], target.extent.width,
                                   target.extent.height, target.device, target.physicalDevice);
}

void writeScreenshot(FrameRenderer& renderer, MxtScreenshotCopy& copy) {
    const ScreenshotTarget& target = renderer.setup.screenshot;
    kstWaitForPresentedFrame();
    renderer.screenshotFailed = !mxtWriteScreenshot(copy, target.baseName, target.format);
}

// A failed picture is reported and the game goes on.
void writePlayerPicture(FrameRenderer& renderer, MxtScreenshotCopy& copy) {
    kstWaitForPresentedFrame();
    const std::filesystem::path folder = makePlayerScreenshotFolder(xdgFolders());
    if (folder.empty()) {
        mxtReleaseScreenshotCopy(copy);
        LOG_WARNING(kSourceMain, "No screenshot folder can be made under the pictures or data folder; "
                                 "the screenshot is not saved");
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    const std::string path = newPlayerScreenshotPath(folder, localTime).string();
    if (mxtWriteScreenshotPng(copy, path, renderer.setup.screenshot.format)) {
        LOG_INFO(kSourceMain, "Screenshot saved to " + path);
    }
}

}  // namespace

void followSwapchain(FrameRenderingSetup& setup, VkExtent2D extent, std::vector<VkImage> images) {
    setup.camera.aspectRatio = static_cast<float>(extent.width) / static_cast<float>(extent.height);
    setup.overlay = overlayScaleFor(extent.width, extent.height);
    setup.screenshot.extent = extent;
    setup.screenshot.swapchainImages = std::move(images);
}

double renderFrame(FrameRenderer& renderer, const DrawnState& state, std::int64_t elapsedMilliseconds) {
    if (renderer.setup.resources == nullptr) {
        return 0.0;
    }
    const double waitSeconds = kstWaitForNextSwapchainImage();
    if (!kstSwapchainImageAcquired()) {
        return waitSeconds;  // out of date: the next frame recreates the swapchain first
    }
    // The uniform blocks and last frame's text meshes may still be in use until the previous frame has finished,
    // so they are written and released only after this wait.
    releaseFinishedTextMeshes(*renderer.setup.banners);
    writeSceneBlocks(renderer, state, elapsedMilliseconds, false);
    kstStartRecordingCommands();
    recordSceneDraws(renderer, state);
    const bool takeScreenshot = renderer.setup.screenshot.enabled;
    // A screenshot run's frame is its PPM; the picture asked for waits for the next frame.
    const bool savePicture = renderer.savePicture && !takeScreenshot;
    MxtScreenshotCopy screenshot;
    if (takeScreenshot || savePicture) {
        screenshot = recordScreenshotCopy(renderer.setup.screenshot);
    }
    kstEndRecordingCommands();
    kstPresentCurrentSwapchainImage();
    if (takeScreenshot) {
        writeScreenshot(renderer, screenshot);
    } else if (savePicture) {
        renderer.savePicture = false;
        writePlayerPicture(renderer, screenshot);
    }
    return waitSeconds;
}

void writeStartingInstanceBlocks(FrameRenderer& renderer, const DrawnState& state,
                                 std::chrono::steady_clock::time_point startTime) {
    if (renderer.setup.resources == nullptr) {
        return;
    }
    // A block without time marks a tree for the shaders, so these blocks carry at least one millisecond.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime);
    writeSceneBlocks(renderer, state, std::max<std::int64_t>(1, elapsed.count()), true);
}
