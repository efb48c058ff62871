#pragma once
// What is drawn in screen space: the outcome banners with their words, and the heads-up display.
// Matrices are identities here, so positions are normalised device coordinates (y = -1 at the top).
#include "geometry/geometry_data.h"
#include "scene/drawable_binding.h"
#include "scene/render_resources.h"
#include "view/drawn_state.h"
#include "view/overlay_layout.h"

#include <vector>

// Owns its meshes and bindings; destroyed, it releases the text meshes and buffers, then the fixed meshes.
struct BannerResources {
    GpuGeometry touchdownBannerMesh;
    GpuGeometry tackleBannerMesh;
    DrawableBinding touchdownBanner;
    DrawableBinding tackleBanner;
    DrawableBinding hudText;
    DrawableBinding bannerText;
    DrawableBinding hudOutline;     // the words' outlines, each with a set of its own: a set must not change
    DrawableBinding bannerOutline;  // while a recording uses it
    // Text meshes recorded in the previous frame, released once the GPU is done with that frame.
    std::vector<GpuGeometry> textMeshesInFlight;
};

// The two banner quads and the six buffers and sets; no set is written yet.
void createBannerResources(BannerResources& banners, const RenderResources& resources);
// Releases the text meshes of the previous frame; call after the wait for the next swapchain image.
void releaseFinishedTextMeshes(BannerResources& banners);
// Records the heads-up display (view/hud_lines.h), outlined, scaled onto the window.
void drawHud(BannerResources& banners, const RenderResources& resources, const DrawnState& state,
             OverlayScale scale);
// Records the banner of the play's first outcome, if it has one, with its outlined word, scaled onto the window.
void drawOutcomeBanners(BannerResources& banners, const RenderResources& resources, const DrawnState& state,
                        OverlayScale scale);
