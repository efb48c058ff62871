#pragma once
// What is drawn in screen space: the outcome banners with their words, and the heads-up display.
// Matrices are identities here, so positions are normalised device coordinates (y = -1 at the top).
#include "geometry/geometry_data.h"
#include "scene/drawable_binding.h"
#include "scene/render_resources.h"

#include <vector>

struct BannerResources {
    GpuGeometry hudBandMesh;
    GpuGeometry touchdownBannerMesh;
    GpuGeometry tackleBannerMesh;
    DrawableBinding hudBand;
    DrawableBinding touchdownBanner;
    DrawableBinding tackleBanner;
    DrawableBinding hudText;
    DrawableBinding bannerText;
    // Text meshes recorded in the previous frame, released once the GPU is done with that frame.
    std::vector<GpuGeometry> textMeshesInFlight;
};

// Written by the world creation and the frame rendering, emptied at shutdown.
extern BannerResources bannerResources;

// The band, the two banner quads and the five buffers and sets; no set is written yet.
void createBannerResources(const RenderResources& resources);
// Releases the text meshes of the previous frame; call after the wait for the next swapchain image.
void releaseFinishedTextMeshes();
// Records the heads-up display: the trucks left, "PAUSED" while paused, and once the play has an
// outcome the keys that go on from there.
void drawHud(const RenderResources& resources, int wireframeMode, int cullModeIndex);
// Records the banner of the play's first outcome, if it has one.
void drawOutcomeBanners(const RenderResources& resources, int wireframeMode, int cullModeIndex);
// Destroys the five uniform buffers.
void destroyBannerUniformBuffers();
// Releases the three fixed meshes and any text meshes still held.
void destroyBannerMeshes();
