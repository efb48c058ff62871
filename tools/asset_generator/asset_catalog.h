#pragma once
// Every binary asset the game loads, each with the recipe that makes its bytes. Recipes are
// deterministic: the same bytes on every run, so regenerated files only change when a recipe does.
#include "font_rasterizer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GeneratorFonts {
    Font bold;      // labels painted into pictures and the field
    Font mono;      // the sprite font
};

// DejaVu from the system's fonts-dejavu-core package; throws std::runtime_error when it is missing.
GeneratorFonts loadGeneratorFonts();

struct AssetRecipe {
    std::string relativePath;  // from the project root, with slashes
    std::function<std::vector<uint8_t>()> make;
};

// The recipes, in a fixed order; they refer to the fonts, which must outlive them.
std::vector<AssetRecipe> assetRecipes(const GeneratorFonts& fonts);
