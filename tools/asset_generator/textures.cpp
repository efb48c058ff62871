/*
 * Paints the wood, tile and field textures and the win and lose pictures. Each painter makes an
 * image and fills it through paintSupersampled with a function that turns a pixel position into a
 * colour; the field and the two pictures then have text masks stamped on top. The pictures are
 * first collected as an ordered list of shapes over a background, which renderPicture tests at
 * each sample left of the caption panel. Variation comes from noise and hashes with fixed seeds,
 * so repeated runs agree. The units differ by section: pixels for the tiles, yards for the field,
 * and picture units for the two scenes.
 */
#include "textures.h"

#include "procedural_noise.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// Eases from 0 at edge0 to 1 at edge1 and stays flat outside them. The edges must differ, since
// their distance is the divisor; callers subtract the result from 1 to get a falling ramp.
float smoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Alpha is left alone so shading never changes opacity. Nothing is clamped, so a factor above 1
// can push a bright channel past 1.
Color scaled(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

// ---- Wood and tiles -------------------------------------------------------------------------------

constexpr uint32_t kWoodSeed = 0x0D00D;
constexpr uint32_t kTileSeed = 0x711E5;

}  // namespace

Image paintWoodTexture() {
    Image image = makeImage(512, 512, Color{});
    const Color dark{0.45f, 0.27f, 0.12f, 1.0f};
    const Color light{0.80f, 0.58f, 0.34f, 1.0f};
    paintSupersampled(image, 2, [&](float x, float y) {
        const float u = x / 512.0f;
        const float v = y / 512.0f;
        // Rings of a log seen from the side: bands across u, bent by large-scale noise.
        const float warp = periodicFractalNoise(u * 3.0f, v * 2.0f, 3, 2, kWoodSeed);
        // Eleven whole rings across u, and whole turns of the sine in u and v, make the pattern
        // meet itself at the image edges: at u = 1 the sum is 11 higher than at u = 0, and the
        // floor below removes that.
        const float rings = u * 11.0f + warp * 1.8f + 0.06f * std::sin(v * 2.0f * kPi + u * 2.0f * kPi);
        const float ring = rings - std::floor(rings);
        // Rises slowly to 1 at ring 0.85, then drops quickly to 0 at ring 1. Being 0 at both ends
        // hides the jump where ring wraps. The power 0.7 widens the light part: 0.5 becomes about
        // 0.62.
        const float band = std::pow(smoothStep(0.0f, 0.85f, ring) * (1.0f - smoothStep(0.85f, 1.0f, ring)), 0.7f);
        // Fine fibres run along v, so their noise is stretched that way.
        const float fibre = periodicValueNoise(u * 160.0f, v * 6.0f, 160, 6, kWoodSeed + 7);
        const float blotch = periodicFractalNoise(u * 6.0f, v * 6.0f, 6, 6, kWoodSeed + 11);
        // The weight stays within 0.25 to 0.85, so neither end colour appears pure.
        Color c = mixColor(dark, light, 0.25f + 0.6f * band);
        // The factor runs from about 0.80 to 1.10: fibre adds up to 0.18, and blotch, centred on
        // 0.5, moves it by up to 0.06 either way.
        c = scaled(c, 0.86f + 0.18f * fibre + 0.12f * (blotch - 0.5f));
        c.a = 1.0f;
        return c;
    });
    return image;
}

Image paintTilesTexture() {
    Image image = makeImage(512, 512, Color{});
    const Color grout{0.55f, 0.53f, 0.50f, 1.0f};
    const Color glazes[3] = {{0.86f, 0.84f, 0.78f, 1.0f}, {0.80f, 0.78f, 0.72f, 1.0f}, {0.74f, 0.80f, 0.84f, 1.0f}};
    paintSupersampled(image, 2, [&](float x, float y) {
        const float tileSize = 64.0f;
        // Truncation equals floor here because positions are not negative. 512 / 64 gives eight
        // whole tiles each way, so no tile is cut at the image edge.
        const int column = static_cast<int>(x / tileSize);
        const int row = static_cast<int>(y / tileSize);
        const float fx = x - static_cast<float>(column) * tileSize;
        const float fy = y - static_cast<float>(row) * tileSize;
        // Distance to the nearest of the tile's four sides; it decides both the grout and the
        // bevel.
        const float edge = std::min(std::min(fx, tileSize - fx), std::min(fy, tileSize - fy));
        // Each tile gives up 2.5 pixels on every side, so the grout between two neighbours is 5
        // pixels wide.
        if (edge < 2.5f) {
            // 512 pixels times 0.5 is 256 cells, the same as the period, so the grit joins up
            // across the image edges.
            const float grit = periodicValueNoise(x * 0.5f, y * 0.5f, 256, 256, kTileSeed + 3);
            return scaled(grout, 0.9f + 0.2f * grit);
        }
        // Hashing the column and row, not the pixel, gives a whole tile one glaze. Of the seven
        // outcomes, 0 to 3 take the first glaze, 4 and 5 the second and 6 the third, a 4:2:1 mix.
        const int pick = static_cast<int>(hashInts(column, row, kTileSeed) % 7);
        Color c = glazes[pick < 4 ? 0 : (pick < 6 ? 1 : 2)];
        // Another seed keeps a tile's brightness independent of its glaze.
        c = scaled(c, 0.95f + 0.08f * hashUnit(column, row, kTileSeed + 1));
        // A rounded bevel: darker on the lower right edges, lighter on the upper left.
        const float bevel = 1.0f - smoothStep(2.5f, 7.0f, edge);
        // The diagonal fx + fy = 64 splits the tile: the upper left half is lightened by up to
        // 10%, the other darkened by up to 14%. The bevel weight fades this to nothing 7 pixels in
        // from the side.
        const float side = (fx + fy < tileSize) ? 0.10f : -0.14f;
        c = scaled(c, 1.0f + side * bevel);
        const float speckle = periodicValueNoise(x * 0.35f, y * 0.35f, 179, 179, kTileSeed + 5);
        c = scaled(c, 0.97f + 0.06f * speckle);
        c.a = 1.0f;
        return c;
    });
    return image;
}

// ---- The field --------------------------------------------------------------------------------------

namespace {

constexpr float kFieldWidthYards = 53.0f;
// The length includes a ten-yard end zone at each end, so the goal lines lie at y = 10 and y =
// 110.
constexpr float kFieldLengthYards = 120.0f;

// Takes a position in yards, so line widths do not depend on the image size. Lines win over the
// ground colour.
Color fieldShade(float xYards, float yYards) {
    const Color white{0.95f, 0.95f, 0.92f, 1.0f};
    const Color endZone{0.07f, 0.20f, 0.46f, 1.0f};
    const Color turfA{0.21f, 0.46f, 0.17f, 1.0f};
    const Color turfB{0.18f, 0.41f, 0.15f, 1.0f};

    const bool inEndZone = yYards < 10.0f || yYards > 110.0f;
    // Stripes are five yards deep, counted from the goal line: y = 12 falls in stripe 0 and gets
    // turfA, y = 17 in stripe 1 and gets turfB.
    Color base = inEndZone ? endZone : ((static_cast<int>(std::floor((yYards - 10.0f) / 5.0f)) % 2 == 0) ? turfA : turfB);

    auto within = [](float value, float low, float high) { return value >= low && value < high; };
    const bool boundary = yYards < 0.33f || yYards > kFieldLengthYards - 0.33f || xYards < 0.33f ||
                          xYards > kFieldWidthYards - 0.33f;
    // These bands straddle the edge of the end zone, so they are tested before end zone points are
    // excluded from the yard lines below.
    const bool goalLine = within(yYards, 9.8f, 10.15f) || within(yYards, 109.85f, 110.2f);
    bool line = boundary || goalLine;
    if (!inEndZone && !line) {
        const float yardsFromGoal = yYards - 10.0f;
        const float nearestFive = std::round(yardsFromGoal / 5.0f) * 5.0f;
        const float nearestYard = std::round(yardsFromGoal);
        // Multiples of five are tested first, since they are whole yards too and would otherwise
        // get only ticks. At y = 25.05 the distance is 15.05, which is 0.05 from 15, so the full
        // line is drawn.
        if (std::fabs(yardsFromGoal - nearestFive) < 0.11f) {
            line = true;  // yard lines run from sideline to sideline
        } else if (std::fabs(yardsFromGoal - nearestYard) < 0.07f) {
            // Single-yard ticks at both sidelines and at the two hash rows a third of the width in.
            line = within(xYards, 0.6f, 1.3f) || within(xYards, kFieldWidthYards - 1.3f, kFieldWidthYards - 0.6f) ||
                   within(xYards, 17.33f, 18.0f) || within(xYards, 35.0f, 35.67f);
        }
    }
    return line ? white : base;
}

Coverage renderCharacter(const Font& font, char character, float pixelHeight) {
    return renderTextLine(font, std::string(1, character), pixelHeight);
}

}  // namespace

Image paintFieldMarkingsTexture(const Font& boldFont) {
    Image image = makeImage(512, 1024, Color{});
    // About 9.7 pixels per yard across but 8.5 along, so a pixel is not square on the field and
    // each axis needs its own scale.
    const float pixelsPerYardX = static_cast<float>(image.width) / kFieldWidthYards;
    const float pixelsPerYardY = static_cast<float>(image.height) / kFieldLengthYards;
    paintSupersampled(image, 4, [&](float x, float y) { return fieldShade(x / pixelsPerYardX, y / pixelsPerYardY); });

    const Color white{0.95f, 0.95f, 0.92f, 1.0f};
    // Places a mask given in yards: origin, then the yard-space direction of mask x and mask y per mask texel.
    auto stampYards = [&](const Coverage& mask, float originX, float originY, float axisXx, float axisXy, float axisYx,
                          float axisYy) {
        // Both axis vectors have their x part scaled by the width factor and their y part by the
        // length factor. That keeps the proportions right in yards even when a mask is turned
        // sideways.
        stampCoverage(image, mask, originX * pixelsPerYardX, originY * pixelsPerYardY, axisXx * pixelsPerYardX,
                      axisXy * pixelsPerYardY, axisYx * pixelsPerYardX, axisYy * pixelsPerYardY, white);
    };

    // Numbers stand two yards tall with their tops nine yards in from each sideline, facing that sideline,
    // and the yard line running between the two digits.
    const float digitHeight = 2.0f;
    const float gap = 0.3f;
    for (int tens = 1; tens <= 9; ++tens) {
        const float lineY = 10.0f + 10.0f * static_cast<float>(tens);
        // Counts up to midfield and back down: tens = 7 puts lineY at 80 and yards at 30, giving
        // the digits 3 and 0.
        const int yards = 10 * std::min(tens, 10 - tens);
        const Coverage first = renderCharacter(boldFont, static_cast<char>('0' + yards / 10), 96.0f);
        const Coverage second = renderCharacter(boldFont, '0', 96.0f);
        // Each digit is scaled by its own mask height, so both come out two yards tall even if the
        // masks differ in height.
        const float scaleFirst = digitHeight / static_cast<float>(first.height);
        const float scaleSecond = digitHeight / static_cast<float>(second.height);
        // Needed because a stamp is placed by its mask's origin: the first digit must start its
        // own width plus the gap before the line to end beside it.
        const float firstWidth = static_cast<float>(first.width) * scaleFirst;
        // Left side: reading runs towards the start line (+y), the tops point at the middle (+x).
        stampYards(first, 9.0f, lineY - gap - firstWidth, 0.0f, scaleFirst, -scaleFirst, 0.0f);
        // Mask x runs along +y and mask y along -x, so the glyph reaches from its top at x = 9 to
        // its foot at x = 7.
        stampYards(second, 9.0f, lineY + gap, 0.0f, scaleSecond, -scaleSecond, 0.0f);
        // Right side: turned half a turn.
        stampYards(first, kFieldWidthYards - 9.0f, lineY + gap + firstWidth, 0.0f, -scaleFirst, scaleFirst, 0.0f);
        // Both axes change sign, so reading runs along -y: the first digit now starts on the far
        // side of the line and ends at the gap, and the second starts at the gap below it.
        stampYards(second, kFieldWidthYards - 9.0f, lineY - gap, 0.0f, -scaleSecond, scaleSecond, 0.0f);
    }

    // The end zones carry the name across the field, readable from the field of play.
    const Coverage name = renderTextLine(boldFont, "FENNICK", 160.0f);
    float scale = 5.0f / static_cast<float>(name.height);
    // Five yards tall unless that makes the name wider than 42 yards; using one scale for both
    // directions keeps the letter shapes.
    scale = std::min(scale, 42.0f / static_cast<float>(name.width));
    const float nameWidth = static_cast<float>(name.width) * scale;
    const float nameHeight = static_cast<float>(name.height) * scale;
    stampYards(name, (kFieldWidthYards - nameWidth) * 0.5f, 5.0f - nameHeight * 0.5f, scale, 0.0f, 0.0f, scale);
    // Turned half a turn by negating both axes. The origin therefore moves to the opposite corner,
    // half the width and half the height beyond the centre, so that the text is still centred on y
    // = 115.
    stampYards(name, (kFieldWidthYards + nameWidth) * 0.5f, 115.0f + nameHeight * 0.5f, -scale, 0.0f, 0.0f, -scale);
    return image;
}

// ---- The outcome pictures ------------------------------------------------------------------------------

namespace {

// Pictures are drawn in a space five units wide and one tall, the shape of the banner on a square
// window, so circles stay round on screen although the texels are not square.
constexpr float kPictureWidthUnits = 5.0f;
// Width of the transparent margin around the whole picture, about 7 pixels at the sides and 9 at
// the top and bottom.
constexpr float kBorderUnits = 0.035f;

// A flat-coloured region. The bounds must enclose every point that contains accepts, or the shape
// is clipped to them.
struct Shape {
    Color color;
    float minX, minY, maxX, maxY;  // bounds, to skip shapes far from a sample
    std::function<bool(float, float)> contains;
};

// The background must be set before rendering, because calling an empty std::function throws.
struct Picture {
    std::function<Color(float, float)> background;
    std::vector<Shape> shapes;  // back to front
};

// Projects the point onto the line and clamps to the ends: for the segment (0, 0) to (2, 0), the
// point (3, 0) gives t = 1.5, clamped to 1, and distance 1. The 1e-9 floor avoids dividing by zero
// when both ends coincide, which leaves the distance to that one point.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / std::max(dx * dx + dy * dy, 1e-9f), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

void addCircle(Picture& picture, float cx, float cy, float radius, Color color) {
    picture.shapes.push_back({color, cx - radius, cy - radius, cx + radius, cy + radius,
                              [=](float x, float y) { return std::hypot(x - cx, y - cy) <= radius; }});
}

void addEllipse(Picture& picture, float cx, float cy, float rx, float ry, float angle, Color color) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The larger radius bounds the ellipse at any angle, at the price of a looser box.
    const float r = std::max(rx, ry);
    picture.shapes.push_back({color, cx - r, cy - r, cx + r, cy + r, [=](float x, float y) {
                                  // Turns the offset back by the angle, into the ellipse's own
                                  // axes, where the plain equation holds.
                                  const float lx = (x - cx) * c + (y - cy) * s;
                                  const float ly = -(x - cx) * s + (y - cy) * c;
                                  return (lx * lx) / (rx * rx) + (ly * ly) / (ry * ry) <= 1.0f;
                              }});
}

// A line with round ends. The box around both ends is grown by the radius, so the caps are not cut
// off.
void addCapsule(Picture& picture, float ax, float ay, float bx, float by, float radius, Color color) {
    picture.shapes.push_back({color, std::min(ax, bx) - radius, std::min(ay, by) - radius, std::max(ax, bx) + radius,
                              std::max(ay, by) + radius,
                              [=](float x, float y) { return segmentDistance(x, y, ax, ay, bx, by) <= radius; }});
}

// The points are x, y pairs in outline order, so the list must have an even length. The last point
// joins the first without being repeated.
void addPolygon(Picture& picture, std::vector<float> points, Color color) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = 0; i < points.size(); i += 2) {
        minX = std::min(minX, points[i]);
        maxX = std::max(maxX, points[i]);
        minY = std::min(minY, points[i + 1]);
        maxY = std::max(maxY, points[i + 1]);
    }
    // The outline is captured by value because the shape is tested long after this call has
    // returned.
    picture.shapes.push_back({color, minX, minY, maxX, maxY, [points](float x, float y) {
                                  // Even-odd crossing test, so star outlines need no convexity.
                                  bool inside = false;
                                  const size_t count = points.size() / 2;
                                  // j trails i by one corner and starts at the last, which
                                  // includes the closing edge.
                                  for (size_t i = 0, j = count - 1; i < count; j = i++) {
                                      const float xi = points[2 * i], yi = points[2 * i + 1];
                                      const float xj = points[2 * j], yj = points[2 * j + 1];
                                      // Counts the edges crossed to the right of the sample. The
                                      // first test demands ends on different sides of y, so a
                                      // horizontal edge is skipped and the division never meets a
                                      // zero height.
                                      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                                          inside = !inside;
                                      }
                                  }
                                  return inside;
                              }});
}

// Alternates outer tips and inner notches, 2 * points corners in all. With 9 points there are 18
// corners, 20 degrees apart; turn, in radians, rotates the first tip.
void addStar(Picture& picture, float cx, float cy, float outer, float inner, int points, float turn, Color color) {
    std::vector<float> outline;
    for (int i = 0; i < 2 * points; ++i) {
        const float radius = (i % 2 == 0) ? outer : inner;
        const float angle = turn + static_cast<float>(i) * kPi / static_cast<float>(points);
        outline.push_back(cx + radius * std::cos(angle));
        outline.push_back(cy + radius * std::sin(angle));
    }
    addPolygon(picture, outline, color);
}

// Flat colours for near parts; addFootballer darkens them for the far limbs. The jersey colour
// also covers the lower legs.
struct Kit {
    Color jersey;
    Color pants;
    Color helmet;
    Color stripe;
    Color skin;
    Color shoes;
};

// Joint positions in picture units, with y growing downwards. L limbs are drawn near and R limbs
// far. The poses are filled by position, twenty coordinates and then the direction, so reordering
// fields would scramble them.
struct Pose {
    float hipX, hipY, neckX, neckY;
    float elbowLX, elbowLY, handLX, handLY, elbowRX, elbowRY, handRX, handRY;
    float kneeLX, kneeLY, footLX, footLY, kneeRX, kneeRY, footRX, footRY;
    float faceDirection;  // +1 when the face mask is on the right of the helmet
};

// A footballer of capsules: far limbs first so the near ones overlap them.
void addFootballer(Picture& picture, const Pose& p, const Kit& kit) {
    // Base radius; the limbs use multiples of it, slightly larger on the near side.
    const float limb = 0.032f;
    const Color farShade = scaled(kit.jersey, 0.8f);
    // Both arms start 12% of the way from neck to hip, so the shoulders follow any lean of the
    // body.
    const float shoulderX = p.neckX + (p.hipX - p.neckX) * 0.12f;
    const float shoulderY = p.neckY + (p.hipY - p.neckY) * 0.12f;
    // Far arm and leg.
    addCapsule(picture, p.hipX, p.hipY, p.kneeRX, p.kneeRY, limb * 1.25f, scaled(kit.pants, 0.85f));
    addCapsule(picture, p.kneeRX, p.kneeRY, p.footRX, p.footRY, limb, scaled(kit.jersey, 0.75f));
    // The shoe is shifted the way the player faces, so that the toes stick out in front of the
    // ankle.
    addEllipse(picture, p.footRX + 0.02f * p.faceDirection, p.footRY, 0.042f, 0.022f, 0.0f, kit.shoes);
    addCapsule(picture, shoulderX, shoulderY, p.elbowRX, p.elbowRY, limb * 1.1f, farShade);
    addCapsule(picture, p.elbowRX, p.elbowRY, p.handRX, p.handRY, limb * 0.9f, scaled(kit.skin, 0.85f));
    addCircle(picture, p.handRX, p.handRY, limb * 1.1f, scaled(kit.skin, 0.85f));
    // Body: pants, jersey with shoulder pads, helmet with mask.
    addCapsule(picture, p.hipX, p.hipY, p.hipX + (p.neckX - p.hipX) * 0.3f, p.hipY + (p.neckY - p.hipY) * 0.3f, 0.06f, kit.pants);
    // The jersey starts at 25% of the spine while the pants reach 30%, so the overlap leaves no
    // gap at the waist.
    addCapsule(picture, p.hipX + (p.neckX - p.hipX) * 0.25f, p.hipY + (p.neckY - p.hipY) * 0.25f, shoulderX, shoulderY, 0.075f, kit.jersey);
    // The quarter turn lays the pads across the spine: for an upright body atan2 gives -90
    // degrees, so the long axis ends up level.
    addEllipse(picture, shoulderX, shoulderY, 0.1f, 0.05f, std::atan2(p.neckY - p.hipY, p.neckX - p.hipX) + kPi * 0.5f, kit.jersey);
    // Continues the spine 22% past the neck, so the head tilts with the body.
    const float headX = p.neckX + (p.neckX - p.hipX) * 0.22f;
    const float headY = p.neckY + (p.neckY - p.hipY) * 0.22f;
    addCircle(picture, headX, headY, 0.062f, kit.helmet);
    addCapsule(picture, headX - 0.05f, headY - 0.02f, headX + 0.04f, headY - 0.055f, 0.01f, kit.stripe);
    // Two bars, this slanted one and a level one, meet at the same front point to form the mask;
    // faceDirection mirrors both.
    addCapsule(picture, headX + 0.045f * p.faceDirection, headY - 0.005f, headX + 0.075f * p.faceDirection, headY + 0.03f, 0.009f,
               Color{0.75f, 0.76f, 0.78f, 1.0f});
    addCapsule(picture, headX + 0.03f * p.faceDirection, headY + 0.03f, headX + 0.075f * p.faceDirection, headY + 0.03f, 0.009f,
               Color{0.75f, 0.76f, 0.78f, 1.0f});
    // Near arm and leg.
    addCapsule(picture, p.hipX, p.hipY, p.kneeLX, p.kneeLY, limb * 1.3f, kit.pants);
    addCapsule(picture, p.kneeLX, p.kneeLY, p.footLX, p.footLY, limb * 1.05f, kit.jersey);
    addEllipse(picture, p.footLX + 0.02f * p.faceDirection, p.footLY, 0.045f, 0.024f, 0.0f, kit.shoes);
    addCapsule(picture, shoulderX, shoulderY, p.elbowLX, p.elbowLY, limb * 1.15f, kit.jersey);
    addCapsule(picture, p.elbowLX, p.elbowLY, p.handLX, p.handLY, limb * 0.95f, kit.skin);
    addCircle(picture, p.handLX, p.handLY, limb * 1.15f, Color{0.95f, 0.95f, 0.95f, 1.0f});
}

void addFootball(Picture& picture, float cx, float cy, float angle) {
    addEllipse(picture, cx, cy, 0.06f, 0.035f, angle, Color{0.50f, 0.26f, 0.10f, 1.0f});
    // The lace lies along the ball's long axis, so it uses the same angle as the ellipse.
    const float c = std::cos(angle), s = std::sin(angle);
    addCapsule(picture, cx - 0.025f * c, cy - 0.025f * s, cx + 0.025f * c, cy + 0.025f * s, 0.005f, Color{0.97f, 0.97f, 0.95f, 1.0f});
}

// Stands, crowd and grass behind the action: the crowd is dots of hashed colours.
Color stadiumBackground(float x, float y, Color skyTop, Color skyBottom, uint32_t seed) {
    // Three bands by height: sky down to 0.42, stands to 0.6, then grass.
    if (y < 0.42f) {
        return mixColor(skyTop, skyBottom, y / 0.42f);
    }
    if (y < 0.6f) {
        const int cellX = static_cast<int>(x * 60.0f);
        const int cellY = static_cast<int>(y * 60.0f);
        // Offset from the centre of a cell 1/60 unit wide, so the test below draws one round dot
        // per cell, about a third of a cell in radius.
        const float fx = x * 60.0f - static_cast<float>(cellX) - 0.5f;
        const float fy = y * 60.0f - static_cast<float>(cellY) - 0.5f;
        const Color stand{0.16f, 0.16f, 0.2f, 1.0f};
        if (fx * fx + fy * fy < 0.12f) {
            const float h = hashUnit(cellX, cellY, seed);
            const Color shirts[4] = {{0.85f, 0.2f, 0.2f, 1}, {0.95f, 0.85f, 0.3f, 1}, {0.3f, 0.45f, 0.85f, 1}, {0.9f, 0.9f, 0.9f, 1}};
            // The hash is below 1, so the index stays within 0 to 3. The next seed varies the
            // brightness separately from the shirt colour.
            return scaled(shirts[static_cast<int>(h * 4.0f) % 4], 0.6f + 0.4f * hashUnit(cellX, cellY, seed + 1));
        }
        return stand;
    }
    const Color grass{0.17f, 0.50f, 0.19f, 1.0f};
    const bool stripe = static_cast<int>(std::floor(x * 4.0f)) % 2 == 0;
    Color c = stripe ? grass : scaled(grass, 0.9f);
    if (y > 0.74f && y < 0.755f) {
        c = Color{0.93f, 0.93f, 0.9f, 1.0f};
    }
    return c;
}

// Shapes only cover the picture part; the caption panel, its text and the transparent border come after.
Image renderPicture(const Picture& picture, const Font& boldFont, const std::string& caption, Color panel, Color accent,
                    Color captionColor) {
    Image image = makeImage(1024, 256, Color{});
    const float unitsPerPixelX = kPictureWidthUnits / static_cast<float>(image.width);
    const float unitsPerPixelY = 1.0f / static_cast<float>(image.height);
    // Shapes may extend past this x, but the panel hides whatever does.
    const float panelStart = 2.45f;
    paintSupersampled(image, 4, [&](float px, float py) {
        const float x = px * unitsPerPixelX;
        const float y = py * unitsPerPixelY;
        // Tested first, so the margin also trims the panel and the scene.
        if (x < kBorderUnits || y < kBorderUnits * 1.0f || x > kPictureWidthUnits - kBorderUnits || y > 1.0f - kBorderUnits) {
            return Color{0.0f, 0.0f, 0.0f, 0.0f};
        }
        if (x >= panelStart) {
            Color c = panel;
            if (x < panelStart + 0.03f) {
                c = accent;  // a rule between picture and panel
            } else if (y > 0.555f && y < 0.57f && x > 2.55f && x < 4.8f) {
                c = accent;  // underlines the place of the game's word
            }
            return c;
        }
        Color c = picture.background(x, y);
        // There is no early exit: the last shape that contains the sample wins, which is what
        // makes the insertion order the depth order. The box test comes first to avoid most of the
        // costlier contains calls.
        for (const Shape& shape : picture.shapes) {
            if (x >= shape.minX && x <= shape.maxX && y >= shape.minY && y <= shape.maxY && shape.contains(x, y)) {
                c = shape.color;
            }
        }
        c.a = 1.0f;
        return c;
    });
    // The game writes its word at u 0.5 ... 0.95, v 0.25 ... 0.5; the caption goes below that.
    const Coverage text = renderTextLine(boldFont, caption, 96.0f);
    const float heightUnits = 0.2f;
    float scale = heightUnits / static_cast<float>(text.height);
    // Shrinks a long caption to 2.2 units. Starting at 2.58 it then ends by 4.78, inside the
    // margin.
    scale = std::min(scale, 2.2f / static_cast<float>(text.width));
    // The foot of the mask is held at y = 0.82 whatever the scale. At full height the top is at
    // 0.62, clear of the underline that ends at 0.57. Dividing by the units per pixel of each axis
    // undoes the stretch of the texels.
    stampCoverage(image, text, 2.58f / unitsPerPixelX, (0.82f - static_cast<float>(text.height) * scale) / unitsPerPixelY,
                  scale / unitsPerPixelX, 0.0f, 0.0f, scale / unitsPerPixelY, captionColor);
    return image;
}

// Values follow the field order of Kit. Both pictures use this kit, so the runner looks the same
// in victory and defeat.
const Kit kRunnerKit{{0.12f, 0.25f, 0.62f, 1}, {0.93f, 0.86f, 0.55f, 1}, {0.95f, 0.75f, 0.15f, 1},
                     {0.12f, 0.25f, 0.62f, 1}, {0.55f, 0.36f, 0.24f, 1}, {0.08f, 0.08f, 0.08f, 1}};
const Kit kTacklerKit{{0.72f, 0.10f, 0.10f, 1}, {0.92f, 0.92f, 0.92f, 1}, {0.72f, 0.10f, 0.10f, 1},
                      {0.95f, 0.95f, 0.95f, 1}, {0.80f, 0.58f, 0.42f, 1}, {0.08f, 0.08f, 0.08f, 1}};

}  // namespace

// Builds the scene from back to front: lights, goal posts, runner, ball, then confetti over
// everything. A new shape must be added at the place that matches its depth.
Image paintWinPicture(const Font& boldFont) {
    Picture picture;
    picture.background = [](float x, float y) {
        return stadiumBackground(x, y, Color{0.08f, 0.12f, 0.35f, 1}, Color{0.35f, 0.48f, 0.80f, 1}, 0xC0FFEE);
    };
    // Stadium lights.
    for (int i = 0; i < 4; ++i) {
        addCircle(picture, 0.25f + 0.6f * static_cast<float>(i), 0.12f, 0.03f, Color{1.0f, 0.97f, 0.8f, 1});
    }
    // Goal posts behind the player.
    const Color gold{0.98f, 0.84f, 0.12f, 1};
    // The post rises from the grass to the crossbar at 0.46, and the two uprights go on to 0.08.
    addCapsule(picture, 1.95f, 0.9f, 1.95f, 0.46f, 0.02f, gold);
    addCapsule(picture, 1.6f, 0.46f, 2.3f, 0.46f, 0.018f, gold);
    addCapsule(picture, 1.6f, 0.46f, 1.6f, 0.08f, 0.015f, gold);
    addCapsule(picture, 2.3f, 0.46f, 2.3f, 0.08f, 0.015f, gold);
    // The runner leaps with both arms up and the ball held high.
    const Pose leap{1.0f, 0.58f, 1.0f, 0.34f, 0.9f, 0.26f, 0.84f, 0.13f, 1.1f, 0.26f, 1.17f, 0.13f,
                    0.93f, 0.7f, 0.9f, 0.84f, 1.09f, 0.68f, 1.16f, 0.8f, 1.0f};
    addFootballer(picture, leap, kRunnerKit);
    // Added after the runner so that it covers part of his raised far hand at (1.17, 0.13).
    addFootball(picture, 1.19f, 0.09f, -0.6f);
    // Confetti.
    const Color confetti[5] = {{0.95f, 0.3f, 0.3f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 0.95f, 1}, {0.95f, 0.95f, 0.95f, 1},
                               {0.5f, 0.9f, 0.4f, 1}};
    for (int i = 0; i < 70; ++i) {
        // The second hash argument separates the streams for x, y and angle. Centres stay between
        // 0.08 and 2.38, short of the panel at 2.45.
        const float x = 0.08f + 2.3f * hashUnit(i, 1, 0x5EED);
        const float y = 0.06f + 0.5f * hashUnit(i, 2, 0x5EED);
        addEllipse(picture, x, y, 0.014f, 0.007f, kPi * hashUnit(i, 3, 0x5EED), confetti[i % 5]);
    }
    return renderPicture(picture, boldFont, "SIX POINTS!", Color{0.97f, 0.95f, 0.86f, 1}, gold, Color{0.12f, 0.25f, 0.62f, 1});
}

// Uses the same back to front order: dust, runner, tackler, ball with its streaks, and the impact
// star on top where the bodies meet.
Image paintLosePicture(const Font& boldFont) {
    Picture picture;
    picture.background = [](float x, float y) {
        return stadiumBackground(x, y, Color{0.25f, 0.25f, 0.32f, 1}, Color{0.62f, 0.55f, 0.55f, 1}, 0xBADA55);
    };
    // Dust thrown up where they meet the ground.
    const Color dust{0.72f, 0.64f, 0.5f, 1};
    // Nine overlapping puffs from x = 0.9 to 1.62; the remainders cycle through three sizes and
    // four shades so they do not look stamped.
    for (int i = 0; i < 9; ++i) {
        addCircle(picture, 0.9f + 0.09f * static_cast<float>(i), 0.86f - 0.03f * std::sin(static_cast<float>(i)), 0.05f + 0.01f * static_cast<float>(i % 3),
                  scaled(dust, 0.9f + 0.03f * static_cast<float>(i % 4)));
    }
    // The runner is lifted off his feet and falls back.
    const Pose falling{1.42f, 0.6f, 1.66f, 0.38f, 1.86f, 0.3f, 2.0f, 0.18f, 1.78f, 0.46f, 1.95f, 0.5f,
                       1.3f, 0.56f, 1.12f, 0.48f, 1.36f, 0.72f, 1.2f, 0.66f, 1.0f};
    addFootballer(picture, falling, kRunnerKit);
    // The tackler drives in low from the left, shoulder into the runner's waist.
    const Pose drive{0.62f, 0.66f, 1.08f, 0.6f, 1.22f, 0.72f, 1.42f, 0.66f, 1.2f, 0.52f, 1.4f, 0.56f,
                     0.42f, 0.78f, 0.22f, 0.86f, 0.5f, 0.82f, 0.36f, 0.9f, 1.0f};
    // Drawn after the runner, so the tackler's arms wrap over him.
    addFootballer(picture, drive, kTacklerKit);
    // The ball pops loose.
    addFootball(picture, 2.2f, 0.14f, 0.9f);
    for (int i = 0; i < 3; ++i) {
        // Each streak is shifted left and down from the one before, giving parallel lines trailing
        // behind the ball.
        addCapsule(picture, 2.0f - 0.05f * static_cast<float>(i), 0.2f + 0.04f * static_cast<float>(i), 2.1f - 0.05f * static_cast<float>(i),
                   0.17f + 0.04f * static_cast<float>(i), 0.006f, Color{0.95f, 0.95f, 0.95f, 1});
    }
    // Impact.
    addStar(picture, 1.3f, 0.52f, 0.16f, 0.07f, 9, 0.2f, Color{1.0f, 0.85f, 0.2f, 1});
    // A smaller, paler star on the same centre makes a bright core; its different turn keeps its
    // tips out of line with the outer ones.
    addStar(picture, 1.3f, 0.52f, 0.09f, 0.045f, 9, 0.4f, Color{1.0f, 0.98f, 0.85f, 1});
    return renderPicture(picture, boldFont, "BROUGHT DOWN", Color{0.93f, 0.93f, 0.93f, 1}, Color{0.72f, 0.1f, 0.1f, 1},
                         Color{0.25f, 0.25f, 0.28f, 1});
}
