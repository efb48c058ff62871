/*
 * Holds the pixel work behind the painted textures: filling images, converting and blending
 * colours, shrinking to mip levels and drawing masks. Painting functions change the caller's Image
 * in place, while makeImage, downsampleBox and buildMipChain return new ones. Colours stay
 * sRGB-encoded between calls, and only downsampleBox converts to linear light and back while
 * averaging. stampCoverage works backwards from image pixels to mask points, reading the mask
 * through Coverage::sample.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

Image makeImage(uint32_t width, uint32_t height, Color fill) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, fill);
    return image;
}

float srgbToLinear(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

Color mixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color blendOver(Color background, Color color, float coverage) {
    // Unlike mixColor, which extrapolates when t leaves 0..1, this clamps the coverage. Alpha is
    // mixed like the other channels.
    return mixColor(background, color, std::clamp(coverage, 0.0f, 1.0f));
}

void paintSupersampled(Image& image, int samples, const std::function<Color(float x, float y)>& shade) {
    // samples must be at least 1. Points sit at the centres of a regular grid, so 4 samples fall
    // at 0.125, 0.375, 0.625 and 0.875 across the pixel. The average is taken on the values as
    // shade returns them, without conversion to linear light.
    const float weight = 1.0f / static_cast<float>(samples * samples);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            Color sum{0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Color c = shade(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / static_cast<float>(samples),
                                          static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / static_cast<float>(samples));
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            }
            image.at(x, y) = {sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight};
        }
    }
}

namespace {

// One source texel's share in a destination texel; the weights for one destination add up to 1,
// apart from rounding.
struct Tap {
    uint32_t index;
    float weight;
};

// For each destination texel, the source texels it covers and their share of its area.
std::vector<std::vector<Tap>> boxTaps(uint32_t sourceSize, uint32_t targetSize) {
    std::vector<std::vector<Tap>> taps(targetSize);
    // Odd sizes make a source texel straddle two targets. For 5 to 2 the ratio is 2.5: target 0
    // takes texels 0 and 1 at 0.4 each and texel 2 at 0.2, and target 1 takes texel 2 at 0.2 and
    // texels 3 and 4 at 0.4 each.
    const double ratio = static_cast<double>(sourceSize) / targetSize;
    for (uint32_t t = 0; t < targetSize; ++t) {
        const double begin = t * ratio;
        const double end = (t + 1) * ratio;
        for (uint32_t s = static_cast<uint32_t>(std::floor(begin)); s < sourceSize && s < end; ++s) {
            const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (overlap > 0.0) {
                taps[t].push_back({s, static_cast<float>(overlap / ratio)});
            }
        }
    }
    return taps;
}

}  // namespace

Image downsampleBox(const Image& image) {
    const uint32_t width = std::max(1u, image.width / 2);
    const uint32_t height = std::max(1u, image.height / 2);
    // The box filter is separable, so one tap list per column and one per row are enough; a
    // texel's weight is the product of the two.
    const auto columns = boxTaps(image.width, width);
    const auto rows = boxTaps(image.height, height);
    Image result = makeImage(width, height, Color{});
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (const Tap& row : rows[y]) {
                for (const Tap& column : columns[x]) {
                    const Color& c = image.at(column.index, row.index);
                    const double w = static_cast<double>(row.weight) * column.weight;
                    r += w * srgbToLinear(c.r);
                    g += w * srgbToLinear(c.g);
                    b += w * srgbToLinear(c.b);
                    // Alpha is already linear and is averaged as it is. Colour is not weighted by
                    // alpha, so the colour of a transparent texel counts in full.
                    a += w * c.a;
                }
            }
            result.at(x, y) = {linearToSrgb(static_cast<float>(r)), linearToSrgb(static_cast<float>(g)),
                               linearToSrgb(static_cast<float>(b)), static_cast<float>(a)};
        }
    }
    return result;
}

std::vector<Image> buildMipChain(Image levelZero) {
    std::vector<Image> levels;
    levels.push_back(std::move(levelZero));
    // A side that reaches 1 stays there while the other goes on halving: 5 x 3 gives 2 x 1, then 1
    // x 1.
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(downsampleBox(levels.back()));
    }
    return levels;
}

float Coverage::sample(float x, float y) const {
    // Texel centres lie at half coordinates, so x = 0.5 reads texel 0 exactly and x = 1.0 mixes
    // texels 0 and 1 equally.
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // Neighbours outside count as zero, so the mask fades out across its border: at x = 0 a full
    // edge texel reads one half.
    auto texel = [this](int px, int py) -> float {
        if (px < 0 || py < 0 || px >= width || py >= height) {
            return 0.0f;
        }
        return static_cast<float>(values[static_cast<size_t>(py) * width + px]) / 255.0f;
    };
    const float top = texel(x0, y0) + (texel(x0 + 1, y0) - texel(x0, y0)) * tx;
    const float bottom = texel(x0, y0 + 1) + (texel(x0 + 1, y0 + 1) - texel(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

void stampCoverage(Image& image, const Coverage& mask, float originX, float originY, float xAxisX, float xAxisY,
                   float yAxisX, float yAxisY, Color color) {
    // The determinant is the signed area that one mask texel covers in the image. Near zero the
    // axes are parallel or vanish, and the placement cannot be inverted below.
    const float determinant = xAxisX * yAxisY - xAxisY * yAxisX;
    if (std::fabs(determinant) < 1e-12f || mask.width == 0 || mask.height == 0) {
        return;
    }
    // The image-space box around the placed mask bounds the work.
    const float w = static_cast<float>(mask.width);
    const float h = static_cast<float>(mask.height);
    // All four corners are needed, since the axes may rotate, mirror or skew the mask. Clamping to
    // the image leaves an empty loop when the mask lies wholly outside it.
    const float cornersX[4] = {originX, originX + w * xAxisX, originX + h * yAxisX, originX + w * xAxisX + h * yAxisX};
    const float cornersY[4] = {originY, originY + w * xAxisY, originY + h * yAxisY, originY + w * xAxisY + h * yAxisY};
    const int minX = std::max(0, static_cast<int>(std::floor(*std::min_element(cornersX, cornersX + 4))) - 1);
    const int maxX = std::min(static_cast<int>(image.width) - 1, static_cast<int>(std::ceil(*std::max_element(cornersX, cornersX + 4))) + 1);
    const int minY = std::max(0, static_cast<int>(std::floor(*std::min_element(cornersY, cornersY + 4))) - 1);
    const int maxY = std::min(static_cast<int>(image.height) - 1, static_cast<int>(std::ceil(*std::max_element(cornersY, cornersY + 4))) + 1);
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < 3; ++sy) {
                for (int sx = 0; sx < 3; ++sx) {
                    const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 3.0f - originX;
                    const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 3.0f - originY;
                    // Solves px = mx * xAxisX + my * yAxisX and the matching equation for py. With
                    // axes (2, 0) and (0, 2) the determinant is 4, and the offset (6, 4) comes
                    // from mask point (3, 2).
                    const float mx = (px * yAxisY - py * yAxisX) / determinant;
                    const float my = (py * xAxisX - px * xAxisY) / determinant;
                    sum += mask.sample(mx, my);
                }
            }
            const float coverage = sum / 9.0f;
            if (coverage > 0.0f) {
                Color& target = image.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                // The colour's alpha scales the coverage instead of being blended in as a value,
                // so a stamp moves the target's alpha towards 1 and never lowers an alpha within
                // 0..1.
                target = blendOver(target, Color{color.r, color.g, color.b, 1.0f}, coverage * color.a);
            }
        }
    }
}
