/*
 * Builds the footballer and face mask meshes from simple solids and writes meshes as OBJ text. The
 * two builders place ellipsoids, spheres and tubes, and all of these end in addTriangle, which
 * settles the winding from the corner normals. Each triangle carries one flat colour, and corners
 * are stored per triangle without sharing. writeObjText then packs each colour into a single
 * number through colorCode and stores it in the vertex lines, in an order that depends on vertex
 * position in the file.
 */
#include "models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr float kPi = 3.14159265f;

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalize(Vec3 a) {
    const float length = std::sqrt(dot(a, a));
    // A zero vector has no direction and becomes +y, which avoids a division by zero.
    return length > 0.0f ? a * (1.0f / length) : Vec3{0.0f, 1.0f, 0.0f};
}

// Appends a triangle, turning it round if its winding disagrees with its corners' normals.
void addTriangle(Mesh& mesh, const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, Color color) {
    // The cross product is twice the triangle's area long and points to the side from which a, b,
    // c run anticlockwise.
    const Vec3 faceNormal = cross(b.position - a.position, c.position - a.position);
    if (dot(faceNormal, faceNormal) < 1e-14f) {
        return;  // degenerate slivers at the poles of a solid add nothing
    }
    const Vec3 average = a.normal + b.normal + c.normal;
    // Swapping b and c reverses the winding, so callers may pass corners in either order as long
    // as their normals point outwards.
    if (dot(faceNormal, average) >= 0.0f) {
        mesh.triangles.push_back({{a, b, c}, color});
    } else {
        mesh.triangles.push_back({{a, c, b}, color});
    }
}

// Three axes for placing a solid, expected to be unit length and at right angles; the default
// leaves it unturned.
struct Frame {
    Vec3 x{1, 0, 0};
    Vec3 y{0, 1, 0};
    Vec3 z{0, 0, 1};
};

// A frame turned about the x axis by the given angle (positive tips +y towards -z).
Frame tiltedForward(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {{1, 0, 0}, {0, c, -s}, {0, s, c}};
}

// An ellipsoid with its radii along the frame's axes.
void addEllipsoid(Mesh& mesh, Vec3 centre, Vec3 radii, int slices, int stacks, Color color, const Frame& frame = {}) {
    // Slice runs up to and including slices, so the seam has two corners at one place, with u = 0
    // and u = 1, and the texture does not run backwards across the last strip.
    auto corner = [&](int slice, int stack) {
        const float theta = 2.0f * kPi * static_cast<float>(slice) / static_cast<float>(slices);
        const float phi = kPi * static_cast<float>(stack) / static_cast<float>(stacks);
        const Vec3 unit{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        const Vec3 local{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
        // Dividing by the radii gives the true surface normal, which leans towards the short axes;
        // scaling the sphere's normal like the position would tilt it the wrong way. None of the
        // radii may be zero.
        const Vec3 localNormal = normalize({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
        MeshCorner c;
        c.position = centre + frame.x * local.x + frame.y * local.y + frame.z * local.z;
        c.normal = normalize(frame.x * localNormal.x + frame.y * localNormal.y + frame.z * localNormal.z);
        c.u = static_cast<float>(slice) / static_cast<float>(slices);
        c.v = static_cast<float>(stack) / static_cast<float>(stacks);
        return c;
    };
    for (int stack = 0; stack < stacks; ++stack) {
        for (int slice = 0; slice < slices; ++slice) {
            const MeshCorner a = corner(slice, stack), b = corner(slice + 1, stack);
            const MeshCorner c = corner(slice + 1, stack + 1), d = corner(slice, stack + 1);
            // At the top pole a and b coincide, and at the bottom c and d do, so addTriangle drops
            // one triangle per slice at each end. A sphere of 8 slices and 5 stacks keeps 2 * 8 *
            // 4 = 64.
            addTriangle(mesh, a, b, c, color);
            addTriangle(mesh, a, c, d, color);
        }
    }
}

void addSphere(Mesh& mesh, Vec3 centre, float radius, int slices, int stacks, Color color) {
    addEllipsoid(mesh, centre, {radius, radius, radius}, slices, stacks, color);
}

// A tube along a path with a radius per point; flat caps close both ends when asked.
void addTube(Mesh& mesh, const std::vector<Vec3>& path, const std::vector<float>& radii, int sides, Color color, bool caps) {
    // The path needs at least two points and radii one entry for each of them, since both ends
    // look at a neighbour.
    const size_t count = path.size();
    std::vector<Vec3> tangents(count);
    for (size_t i = 0; i < count; ++i) {
        // An inner point takes its direction from the neighbours on both sides, so its ring splits
        // the bend between the two segments; an end point uses its only segment.
        const Vec3 before = path[i == 0 ? 0 : i - 1];
        const Vec3 after = path[i + 1 == count ? i : i + 1];
        tangents[i] = normalize(after - before);
    }
    // Frames are carried along the path so the rings do not twist.
    std::vector<Vec3> normals(count), binormals(count);
    // Any vector not parallel to the first tangent will do. Close to vertical the y axis would
    // make the cross product vanish, so x takes over.
    const Vec3 reference = std::fabs(tangents[0].y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    normals[0] = normalize(cross(cross(tangents[0], reference), tangents[0]));
    for (size_t i = 1; i < count; ++i) {
        // Subtracting the part along the new tangent turns the previous normal as little as
        // possible. Each ring depends on the one before, so the loop must run in path order.
        normals[i] = normalize(normals[i - 1] - tangents[i] * dot(normals[i - 1], tangents[i]));
    }
    for (size_t i = 0; i < count; ++i) {
        binormals[i] = cross(tangents[i], normals[i]);
    }
    float totalLength = 0.0f;
    std::vector<float> along(count, 0.0f);
    // v follows the distance travelled, not the point count: segments of length 1 and 3 give v =
    // 0, 0.25 and 1.
    for (size_t i = 1; i < count; ++i) {
        const Vec3 step = path[i] - path[i - 1];
        totalLength += std::sqrt(dot(step, step));
        along[i] = totalLength;
    }
    auto ring = [&](size_t i, int side) {
        const float angle = 2.0f * kPi * static_cast<float>(side) / static_cast<float>(sides);
        const Vec3 radial = normals[i] * std::cos(angle) + binormals[i] * std::sin(angle);
        // Tapering tilts the surface normal towards the narrow end.
        const size_t j = i + 1 < count ? i + 1 : i;
        // The last point has no segment after it and reuses the one before.
        const size_t k = i + 1 < count ? i : i - 1;
        const Vec3 span = path[j] - path[k];
        // A positive slope means the tube narrows along the path, and the normal then leans
        // forward. The footballer's thigh widens from 0.062 to 0.085 over about 0.287, giving a
        // slope near -0.08, so its normals lean back to the knee.
        const float slope = (radii[k] - radii[j]) / std::max(std::sqrt(dot(span, span)), 1e-6f);
        MeshCorner c;
        c.position = path[i] + radial * radii[i];
        c.normal = normalize(radial + tangents[i] * slope);
        c.u = static_cast<float>(side) / static_cast<float>(sides);
        c.v = totalLength > 0.0f ? along[i] / totalLength : 0.0f;
        return c;
    };
    for (size_t i = 0; i + 1 < count; ++i) {
        for (int side = 0; side < sides; ++side) {
            const MeshCorner a = ring(i, side), b = ring(i, side + 1), c = ring(i + 1, side + 1), d = ring(i + 1, side);
            addTriangle(mesh, a, b, c, color);
            addTriangle(mesh, a, c, d, color);
        }
    }
    if (!caps) {
        return;
    }
    // Each cap is a fan around the path's end point. Its corners are copies of the ring's with the
    // normal replaced, so the rim is shaded as a hard edge and the tube wall keeps its smooth
    // normals.
    for (size_t end : {static_cast<size_t>(0), count - 1}) {
        const Vec3 outward = end == 0 ? tangents[0] * -1.0f : tangents[count - 1];
        MeshCorner centre;
        centre.position = path[end];
        centre.normal = outward;
        centre.u = 0.5f;
        centre.v = 0.5f;
        for (int side = 0; side < sides; ++side) {
            MeshCorner a = ring(end, side), b = ring(end, side + 1);
            a.normal = outward;
            b.normal = outward;
            addTriangle(mesh, centre, a, b, color);
        }
    }
}

void addLimb(Mesh& mesh, Vec3 from, Vec3 to, float fromRadius, float toRadius, int sides, Color color) {
    addTube(mesh, {from, to}, {fromRadius, toRadius}, sides, color, true);
}

Vec3 mirrored(Vec3 v) { return {-v.x, v.y, v.z}; }

}  // namespace

// Builds the figure with y up and facing -z, from closed solids that overlap instead of sharing
// edges. The spheres at knees, shoulders and elbows cover the gaps where limbs bend, so moving a
// joint's point moves the limbs and its sphere together.
Mesh buildFootballerMesh() {
    const Color jersey{0.70f, 0.09f, 0.10f};
    const Color trim{0.95f, 0.95f, 0.95f};
    const Color pants{0.90f, 0.90f, 0.88f};
    const Color skin{0.62f, 0.42f, 0.30f};
    const Color shoe{0.08f, 0.08f, 0.09f};
    const Color mask{0.62f, 0.64f, 0.68f};
    Mesh mesh;
    for (float side : {1.0f, -1.0f}) {
        // Only centres and end points are mirrored, and each solid is built afresh around them, so
        // normals face outwards on both sides.
        auto at = [side](Vec3 v) { return side > 0.0f ? v : mirrored(v); };
        const Vec3 ankle = at({0.10f, -0.03f, 0.0f});
        const Vec3 knee = at({0.11f, 0.29f, -0.06f});
        const Vec3 hip = at({0.09f, 0.57f, 0.0f});
        addEllipsoid(mesh, at({0.10f, -0.062f, -0.035f}), {0.05f, 0.038f, 0.10f}, 10, 6, shoe);
        addLimb(mesh, ankle, knee, 0.045f, 0.054f, 8, jersey);  // socks in the jersey colour
        addSphere(mesh, knee, 0.06f, 8, 5, pants);
        addLimb(mesh, knee, hip, 0.062f, 0.085f, 10, pants);

        const Vec3 shoulder = at({0.245f, 0.95f, 0.0f});
        const Vec3 elbow = at({0.30f, 0.75f, -0.13f});
        const Vec3 wrist = at({0.235f, 0.71f, -0.34f});
        addSphere(mesh, shoulder, 0.085f, 10, 6, jersey);
        addLimb(mesh, shoulder, elbow, 0.06f, 0.05f, 8, jersey);
        // A band from 62% to 74% of the upper arm. The sleeve's radius there falls from about
        // 0.054 to 0.053, so 0.057 and 0.055 keep the band just outside it.
        addLimb(mesh, shoulder + (elbow - shoulder) * 0.62f, shoulder + (elbow - shoulder) * 0.74f, 0.057f, 0.055f, 8, trim);
        addSphere(mesh, elbow, 0.047f, 8, 5, skin);
        addLimb(mesh, elbow, wrist, 0.045f, 0.037f, 8, skin);
        addEllipsoid(mesh, wrist + Vec3{0.0f, -0.005f, -0.04f}, {0.038f, 0.05f, 0.055f}, 8, 5, trim);  // gloves
    }
    addEllipsoid(mesh, {0.0f, 0.60f, 0.0f}, {0.17f, 0.09f, 0.11f}, 12, 7, pants);
    addEllipsoid(mesh, {0.0f, 0.80f, -0.015f}, {0.18f, 0.22f, 0.13f}, 14, 9, jersey, tiltedForward(0.12f));
    addEllipsoid(mesh, {0.0f, 0.985f, 0.0f}, {0.27f, 0.075f, 0.16f}, 14, 7, jersey);  // shoulder pads
    addEllipsoid(mesh, {0.0f, 0.82f, -0.135f}, {0.07f, 0.08f, 0.012f}, 10, 5, trim, tiltedForward(0.12f));  // chest badge
    addLimb(mesh, {0.0f, 0.98f, 0.0f}, {0.0f, 1.07f, -0.01f}, 0.052f, 0.048f, 8, skin);

    // Helmet with a stripe, the face inside it and the mask bars in front.
    addEllipsoid(mesh, {0.0f, 1.15f, 0.0f}, {0.11f, 0.11f, 0.125f}, 14, 10, jersey);
    // The stripe is narrow but slightly larger and higher than the helmet: its top is at 1.265
    // against 1.26, so it shows above the shell instead of flickering within it.
    addEllipsoid(mesh, {0.0f, 1.155f, 0.005f}, {0.022f, 0.11f, 0.126f}, 10, 8, trim);
    addEllipsoid(mesh, {0.0f, 1.12f, -0.065f}, {0.07f, 0.08f, 0.07f}, 10, 6, skin);
    std::vector<Vec3> upperBar, lowerBar;
    for (int i = 0; i <= 6; ++i) {
        // a runs from -1 to 1 in seven points, and its square bends the bars back at the sides:
        // the upper bar is at z = -0.142 in the middle and -0.092 at its ends.
        const float a = -1.0f + static_cast<float>(i) / 3.0f;
        upperBar.push_back({0.09f * a, 1.11f, -0.142f + 0.05f * a * a});
        lowerBar.push_back({0.08f * a, 1.055f, -0.135f + 0.05f * a * a});
    }
    addTube(mesh, upperBar, std::vector<float>(upperBar.size(), 0.011f), 6, mask, true);
    addTube(mesh, lowerBar, std::vector<float>(lowerBar.size(), 0.011f), 6, mask, true);
    addLimb(mesh, {0.0f, 1.12f, -0.143f}, {0.0f, 1.04f, -0.136f}, 0.011f, 0.011f, 6, mask);
    return mesh;
}

// Builds the mask around an eye at the origin, with y up, z sideways and x as depth. Every path
// and joint goes through onMask, so bars and joints lie on one curved surface; at z = 0.62 it has
// fallen back to x = -0.211.
Mesh buildFaceMaskMesh() {
    const Color metal{0.80f, 0.81f, 0.84f};
    const float radius = 0.018f;
    // The mask curves back at the sides: depth in front of the eye shrinks with the square of z.
    auto onMask = [](float y, float z) { return Vec3{-0.55f * z * z, y, z}; };
    auto horizontal = [&](float y, float halfWidth) {
        std::vector<Vec3> path;
        for (int i = 0; i <= 16; ++i) {
            path.push_back(onMask(y, -halfWidth + 2.0f * halfWidth * static_cast<float>(i) / 16.0f));
        }
        return path;
    };
    auto vertical = [&](float z, float top, float bottom) {
        std::vector<Vec3> path;
        for (int i = 0; i <= 4; ++i) {
            path.push_back(onMask(top + (bottom - top) * static_cast<float>(i) / 4.0f, z));
        }
        return path;
    };
    auto radii = [radius](const std::vector<Vec3>& path) { return std::vector<float>(path.size(), radius); };

    Mesh mesh;
    const float eyeBar = -0.12f, mouthBar = -0.25f, chinBar = -0.40f;
    // The middle upright runs 0.04 past the chin bar, while the other two end on it.
    for (const auto& path : {horizontal(eyeBar, 0.62f), horizontal(mouthBar, 0.56f), horizontal(chinBar, 0.45f),
                             vertical(0.0f, eyeBar, chinBar - 0.04f), vertical(0.2f, eyeBar, chinBar), vertical(-0.2f, eyeBar, chinBar)}) {
        addTube(mesh, path, radii(path), 8, metal, true);
    }
    // The side bars climb from the chin to the temples, framing the edges of the view.
    for (float side : {1.0f, -1.0f}) {
        std::vector<Vec3> path;
        // Each pair is a height and a sideways distance. The first three rows lie on the chin,
        // mouth and eye bars, and the joints placed further down repeat their distances 0.45, 0.39
        // and 0.36, so the two must change together.
        const float points[][2] = {{chinBar, 0.45f}, {mouthBar, 0.39f}, {eyeBar, 0.36f}, {0.02f, 0.345f},
                                   {0.16f, 0.35f}, {0.26f, 0.40f}, {0.32f, 0.48f}, {0.35f, 0.58f}};
        for (const auto& point : points) {
            path.push_back(onMask(point[0], side * point[1]));
        }
        addTube(mesh, path, radii(path), 8, metal, true);
    }
    // Rounded joints where bars meet.
    for (float y : {eyeBar, mouthBar, chinBar}) {
        for (float z : {0.0f, 0.2f, -0.2f}) {
            // A joint's radius of 0.0243 exceeds the bar's 0.018, so it covers the crossing and
            // the cut ends of the uprights.
            addSphere(mesh, onMask(y, z), radius * 1.35f, 8, 5, metal);
        }
    }
    for (float side : {1.0f, -1.0f}) {
        addSphere(mesh, onMask(eyeBar, side * 0.36f), radius * 1.35f, 8, 5, metal);
        addSphere(mesh, onMask(mouthBar, side * 0.39f), radius * 1.35f, 8, 5, metal);
        addSphere(mesh, onMask(chinBar, side * 0.45f), radius * 1.35f, 8, 5, metal);
    }
    return mesh;
}

// Packs a colour into one number from 2 up to, but not including, 3, with six bits per channel and
// red highest. Pure red is 63 * 4096 = 258048, which gives 2.984375. Starting at 2 keeps codes
// apart from ordinary colour values in 0..1, and a float holds each code exactly. Alpha is
// dropped.
float colorCode(Color color) {
    auto channel = [](float value) { return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 63.0f)); };
    const uint32_t packed = channel(color.r) * 4096u + channel(color.g) * 64u + channel(color.b);
    return 2.0f + static_cast<float>(packed) / 262144.0f;
}

// Writes one position per corner, even where positions repeat, because the colour code depends on
// a vertex's place in the list; merging equal positions would break it. Normals and texture
// coordinates carry no such meaning and are shared.
std::string writeObjText(const Mesh& mesh, const std::vector<std::string>& comments) {
    std::string text;
    for (const std::string& line : comments) {
        text += "# " + line + "\n";
    }
    char buffer[160];
    const size_t triangleCount = mesh.triangles.size();
    const size_t cornerCount = 3 * triangleCount;
    for (size_t corner = 0; corner < cornerCount; ++corner) {
        const MeshCorner& c = mesh.triangles[corner / 3].corners[corner % 3];
        // Corner j is read by the vertices of triangle j / 2; the last third is never read.
        const size_t reader = corner < 2 * triangleCount ? corner / 2 : corner / 3;
        const float code = colorCode(mesh.triangles[reader].color);
        // Neighbouring codes differ by about 0.0000038, so the colour needs seven decimals; the
        // five used for positions would merge them.
        std::snprintf(buffer, sizeof(buffer), "v %.5f %.5f %.5f %.7f %.7f %.7f\n", static_cast<double>(c.position.x),
                      static_cast<double>(c.position.y), static_cast<double>(c.position.z), static_cast<double>(code),
                      static_cast<double>(code), static_cast<double>(code));
        text += buffer;
    }
    std::map<std::string, size_t> normalIndex, texCoordIndex;
    std::vector<size_t> cornerNormal(cornerCount), cornerTexCoord(cornerCount);
    std::string normalLines, texCoordLines;
    for (size_t corner = 0; corner < cornerCount; ++corner) {
        const MeshCorner& c = mesh.triangles[corner / 3].corners[corner % 3];
        std::snprintf(buffer, sizeof(buffer), "vn %.4f %.4f %.4f\n", static_cast<double>(c.normal.x), static_cast<double>(c.normal.y),
                      static_cast<double>(c.normal.z));
        // The printed text is the key, so normals equal to four decimals share a line. The number
        // is worked out before the insertion and counts from 1, as OBJ indices do; for a repeated
        // line emplace keeps the earlier number.
        auto [normal, newNormal] = normalIndex.emplace(buffer, normalIndex.size() + 1);
        if (newNormal) {
            normalLines += buffer;
        }
        cornerNormal[corner] = normal->second;
        // The loader flips v, so the file stores 1 - v.
        std::snprintf(buffer, sizeof(buffer), "vt %.4f %.4f\n", static_cast<double>(c.u), static_cast<double>(1.0f - c.v));
        auto [texCoord, newTexCoord] = texCoordIndex.emplace(buffer, texCoordIndex.size() + 1);
        if (newTexCoord) {
            texCoordLines += buffer;
        }
        cornerTexCoord[corner] = texCoord->second;
    }
    // Lines are appended in the order their numbers were given out; sorting them, or writing them
    // from the map, would break the face indices.
    text += texCoordLines;
    text += normalLines;
    for (size_t triangle = 0; triangle < triangleCount; ++triangle) {
        text += "f";
        for (size_t k = 0; k < 3; ++k) {
            const size_t corner = 3 * triangle + k;
            // Positions are numbered straight through, so the second triangle uses 4, 5 and 6. The
            // order within each group is position, texture coordinate, normal.
            std::snprintf(buffer, sizeof(buffer), " %zu/%zu/%zu", corner + 1, cornerTexCoord[corner], cornerNormal[corner]);
            text += buffer;
        }
        text += "\n";
    }
    return text;
}
