/*
 * Pairs each output path with a function that makes the file's bytes. Pictures go from painter
 * through mip chain and block compression to a DDS file, models from mesh to OBJ text, and sounds
 * from synthesiser to WAV. Building the list does none of that work; it happens when a recipe's
 * make is called. The caller loads the fonts first and keeps them alive while recipes that paint
 * text can still run.
 */
#include "asset_catalog.h"

#include "block_compression.h"
#include "font_atlas.h"
#include "icon.h"
#include "models.h"
#include "sounds.h"
#include "textures.h"

namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

std::vector<uint8_t> ddsFrom(Image levelZero, BlockFormat format) {
    return writeDdsFile(buildMipChain(std::move(levelZero)), format);
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The formula packs three channels of 0 to 63 into a number from 2 to just under 3: full white is
// 2 + 262143 / 262144. The step of 2^-18 is coarser than a float's spacing there, 2^-22, so each
// code is held exactly.
const std::vector<std::string> kColorCodeComment = {
    "Vertex colours are colour codes: 2 + (r * 4096 + g * 64 + b) / 262144, six bits per channel,",
    "written so that vertex i, reading floats 2i and 2i + 1 of the colour array, gets its triangle's code.",
};

// Works on its own copy, so the shared lines follow each model's own and kColorCodeComment stays
// unchanged.
std::vector<std::string> withCodeComment(std::vector<std::string> lines) {
    lines.insert(lines.end(), kColorCodeComment.begin(), kColorCodeComment.end());
    return lines;
}

}  // namespace

GeneratorFonts loadGeneratorFonts() {
    return {loadFont(std::string(kFontFolder) + "DejaVuSans-Bold.ttf"), loadFont(std::string(kFontFolder) + "DejaVuSansMono-Bold.ttf")};
}

std::vector<AssetRecipe> assetRecipes(const GeneratorFonts& fonts) {
    // Bc3 is used where the painted alpha must survive, because compressLevel replaces alpha with
    // 255 for Bc1. The font lambdas capture the reference parameter, so they reach the caller's
    // object and not a copy.
    return {
        {"assets/textures/wood_texture.dds", [] { return ddsFrom(paintWoodTexture(), BlockFormat::Bc1); }},
        {"assets/textures/tiles_diffuse.dds", [] { return ddsFrom(paintTilesTexture(), BlockFormat::Bc1); }},
        {"assets/textures/footballfield_fennick_no_grass.dds",
         [&fonts] { return ddsFrom(paintFieldMarkingsTexture(fonts.bold), BlockFormat::Bc1); }},
        {"assets/textures/texture_win.dds", [&fonts] { return ddsFrom(paintWinPicture(fonts.bold), BlockFormat::Bc3); }},
        {"assets/textures/texture_lose.dds", [&fonts] { return ddsFrom(paintLosePicture(fonts.bold), BlockFormat::Bc3); }},
        {"assets/fonts/spritefont.dds", [&fonts] { return ddsFrom(paintSpriteFontAtlas(fonts.mono, fonts.bold), BlockFormat::Bc3); }},
        {"assets/models/Footballer_rigged.obj",
         [] {
             return bytesOf(writeObjText(buildFootballerMesh(),
                                         withCodeComment({"Fennick tackler, made by tools/asset_generator.",
                                                          "1.35 units tall, soles at y = -0.1, facing -z."})));
         }},
        {"assets/models/facemask.obj",
         [] {
             return bytesOf(writeObjText(buildFaceMaskMesh(),
                                         withCodeComment({"Fennick face mask, made by tools/asset_generator.",
                                                          "Framing an eye at (-0.75, 0.125, 0) that looks along +x."})));
         }},
        {"packaging/fennick.png", [&fonts] { return writePngFile(paintGameIcon(fonts.bold)); }},
        {"assets/sounds/tackle.wav", [] { return writeWavFile(synthesiseTackle()); }},
        {"assets/sounds/power_up.wav", [] { return writeWavFile(synthesisePowerUpPickup()); }},
        {"assets/sounds/truck_burst.wav", [] { return writeWavFile(synthesiseTruckBurst()); }},
        {"assets/sounds/touchdown.wav", [] { return writeWavFile(synthesiseTouchdown()); }},
        {"assets/sounds/new_play.wav", [] { return writeWavFile(synthesiseNewPlayWhistle()); }},
        {"assets/sounds/footsteps.wav", [] { return writeWavFile(synthesiseFootsteps(), 0.7f); }},
        {"assets/sounds/crowd.wav", [] { return writeWavFile(synthesiseCrowdLoop(), 0.5f); }},
    };
}
