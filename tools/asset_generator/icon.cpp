#include "icon.h"

#include "textures.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
constexpr uint32_t kIconSize = 256;
constexpr float kCornerRadius = 36.0f;  // in icon pixels, about what desktop icon themes round by

// How much of the pixel at (x, y) lies inside the rounded square, from its centre's distance to the edge.
float roundedSquareCoverage(float x, float y) {
    const float size = static_cast<float>(kIconSize);
    const float cornerX = std::clamp(x, kCornerRadius, size - kCornerRadius);
    const float cornerY = std::clamp(y, kCornerRadius, size - kCornerRadius);
    const float outside = std::hypot(x - cornerX, y - cornerY) - kCornerRadius;
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}
}  // namespace

Image paintGameIcon(const Font& boldFont) {
    // The field is 512 wide; its top 512 rows (the end zone and the first 50 yards) halve into the icon.
    const Image field = paintFieldMarkingsTexture(boldFont);
    Image square = makeImage(field.width, field.width, Color{});
    for (uint32_t y = 0; y < square.height; ++y) {
        for (uint32_t x = 0; x < square.width; ++x) {
            square.at(x, y) = field.at(x, y);
        }
    }
    Image icon = downsampleBox(square);
    for (uint32_t y = 0; y < icon.height; ++y) {
        for (uint32_t x = 0; x < icon.width; ++x) {
            icon.at(x, y).a = roundedSquareCoverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        }
    }
    return icon;
}

std::vector<uint8_t> writePngFile(const Image& image) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (const Color& c : image.pixels) {
        for (float channel : {c.r, c.g, c.b, c.a}) {
            rgba.push_back(static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f));
        }
    }
    std::vector<uint8_t> bytes;
    const int width = static_cast<int>(image.width);
    if (!stbi_write_png_to_func(appendBytes, &bytes, width, static_cast<int>(image.height), 4, rgba.data(),
                                width * 4)) {
        throw std::runtime_error("The PNG encoder failed");
    }
    return bytes;
}
