// Regenerates every binary asset of the game under the given project root:
//   fennick_asset_generator [--preview FOLDER] PROJECT_ROOT
// With --preview, level 0 of every DDS file is also decoded back and written as a PNG into FOLDER.
#include "asset_catalog.h"
#include "block_compression.h"

#include <stb_image_write.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads the finished DDS bytes back instead of using the painted image, so the PNG shows what
// block compression left of it.
void writePreview(const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
    const auto contents = readDdsFile(bytes);
    if (!contents) {
        throw std::runtime_error("The generated file does not read back: " + path.string());
    }
    const Image image = decompressLevel(contents->levels[0], contents->width, contents->height, contents->format);
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (const Color& c : image.pixels) {
        for (float channel : {c.r, c.g, c.b, c.a}) {
            // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128.
            rgba.push_back(static_cast<uint8_t>(channel * 255.0f + 0.5f));
        }
    }
    if (!stbi_write_png(path.string().c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4, rgba.data(),
                        static_cast<int>(image.width) * 4)) {
        throw std::runtime_error("Unable to write the preview " + path.string());
    }
}

// Returns 0 when every asset is written and 2 for a bad command line. Other failures are thrown
// and main turns them into 1, leaving the assets already written in place.
int run(int argc, char** argv) {
    std::filesystem::path root;
    std::filesystem::path previewFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A trailing --preview has no folder after it, so it falls through and is treated as a
        // project root.
        if (argument == "--preview" && i + 1 < argc) {
            previewFolder = argv[++i];
        } else if (root.empty()) {
            root = argument;
        } else {
            // A second root is ambiguous; clearing the first makes the check below print the usage
            // text.
            root.clear();
            break;
        }
    }
    // Requiring a CMakeLists.txt keeps a mistyped path from being filled with assets.
    if (root.empty() || !std::filesystem::exists(root / "CMakeLists.txt")) {
        std::fprintf(stderr, "Usage: fennick_asset_generator [--preview FOLDER] PROJECT_ROOT\n");
        return 2;
    }
    if (!previewFolder.empty()) {
        std::filesystem::create_directories(previewFolder);
    }
    const GeneratorFonts fonts = loadGeneratorFonts();
    for (const AssetRecipe& recipe : assetRecipes(fonts)) {
        const std::vector<uint8_t> bytes = recipe.make();
        const std::filesystem::path target = root / recipe.relativePath;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // One test covers opening and writing, because a stream that failed to open stays failed
        // through the write.
        if (!file) {
            throw std::runtime_error("Unable to write " + target.string());
        }
        std::printf("%-56s %9zu bytes\n", recipe.relativePath.c_str(), bytes.size());
        if (!previewFolder.empty() && target.extension() == ".dds") {
            // Previews are named by stem alone, without the asset's folder, so a DDS file needs a
            // stem of its own to keep its own PNG.
            writePreview(bytes, previewFolder / (target.stem().string() + ".png"));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
