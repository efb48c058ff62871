#include "asset_files.h"

#include "asset_catalog.h"

#include <gtest/gtest.h>

namespace {

// The committed files are exactly what the generator makes, so a change to a recipe that was not
// followed by regenerating the assets (make assets) shows here.
TEST(AssetGenerator, ReproducesEveryCommittedAssetByteForByte) {
    const GeneratorFonts fonts = loadGeneratorFonts();
    for (const AssetRecipe& recipe : assetRecipes(fonts)) {
        const std::vector<uint8_t> committed = readAssetBytes(recipe.relativePath);
        ASSERT_FALSE(committed.empty()) << recipe.relativePath << " is missing";
        EXPECT_TRUE(recipe.make() == committed) << recipe.relativePath << " differs from what the generator makes";
    }
}

}  // namespace
