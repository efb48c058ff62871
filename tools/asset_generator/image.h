#pragma once
// Images the generator paints: RGBA floats 0..1, colour channels sRGB-encoded as they are stored,
// row 0 first. Row 0 is texture coordinate v = 0, so a picture stored upright samples upright.
#include <cstdint>
#include <functional>
#include <vector>

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Color> pixels;  // width * height, row by row

    Color& at(uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Color& at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An image of the given size filled with one colour.
Image makeImage(uint32_t width, uint32_t height, Color fill);

float srgbToLinear(float value);
float linearToSrgb(float value);

// Linear interpolation of every channel; t = 0 gives a, t = 1 gives b.
Color mixColor(Color a, Color b, float t);

// Colour over background by the given coverage 0..1 (the colour's own alpha is kept as coverage too).
Color blendOver(Color background, Color color, float coverage);

// Fills every pixel with the average of samples x samples evaluations of shade at points inside it;
// shade takes pixel-space coordinates (0,0 is the top-left corner of the image).
void paintSupersampled(Image& image, int samples, const std::function<Color(float x, float y)>& shade);

// The next smaller mip level: half the size rounded down, never below 1, each texel the area-weighted
// average of the texels it covers, colour averaged in linear light.
Image downsampleBox(const Image& image);

// Level 0 followed by every smaller level down to 1 x 1.
std::vector<Image> buildMipChain(Image levelZero);

// An 8-bit coverage mask, used for rendered text and shapes.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;  // width * height, row by row

    float sample(float x, float y) const;  // bilinear, zero outside
};

// Draws a coverage mask into the image with an affine placement: mask texel (mx, my) lands at image
// point origin + mx * xAxis + my * yAxis (all in image pixels); 3 x 3 samples per image pixel.
void stampCoverage(Image& image, const Coverage& mask, float originX, float originY, float xAxisX, float xAxisY,
                   float yAxisX, float yAxisY, Color color);
