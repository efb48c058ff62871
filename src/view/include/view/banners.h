#pragma once
// What is drawn in screen space: the outcome banners with their words, and the heads-up display.
// Matrices are identities here, so positions are normalised device coordinates (y = -1 at the top).
#include "geometry/geometry_data.h"
#include "scene/drawable_binding.h"
#include "scene/render_resources.h"
#include "view/drawn_state.h"

#include <vector>

// Owns its meshes and bindings; destroyed, it releases the text meshes and buffers, then the fixed meshes.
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

// The band, the two banner quads and the five buffers and sets; no set is written yet.
void createBannerResources(BannerResources& banners, const RenderResources& resources);
// Releases the text meshes of the previous frame; call after the wait for the next swapchain image.
void releaseFinishedTextMeshes(BannerResources& banners);
// Records the heads-up display: the trucks left, "PAUSED" and "P: RESUME" below it while paused, and once the play has an
// outcome the keys that go on from there.
void drawHud(BannerResources& banners, const RenderResources& resources, const DrawnState& state);
// Records the banner of the play's first outcome, if it has one.
void drawOutcomeBanners(BannerResources& banners, const RenderResources& resources, const DrawnState& state);
