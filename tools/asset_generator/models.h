#pragma once
// The two models, built from simple solids and written as Wavefront OBJ text.
//
// Vertex colours in these files are colour codes, not colours: the game binds a coloured mesh's
// three-float colour buffer where the texture coordinates go, two floats per vertex, so vertex i
// reads the floats 2i and 2i + 1. A code is 2 + (r * 4096 + g * 64 + b) / 262144 with six bits per
// channel, stored in all three components; corners 2t and 2t + 1 carry the code of triangle t, so
// every vertex of triangle t reads that code, and values of 2 and above tell the shader it is one.
#include "image.h"

#include <string>
#include <vector>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct MeshCorner {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

struct MeshTriangle {
    MeshCorner corners[3];  // counter-clockwise seen from outside
    Color color;
};

struct Mesh {
    std::vector<MeshTriangle> triangles;
};

// A tackler in a low tackling stance: 1.35 units tall with the soles at y = -0.1 (where the body of
// a resting tackler puts the field), centred on x = 0, facing -z; the game turns it to face the runner.
Mesh buildFootballerMesh();

// The bars of a helmet face mask around a wearer looking along +x from (-0.75, 0.125, 0) with +z to
// the right; the game draws it at a fifth of this size turned a quarter turn, so the eye it frames
// is the camera's, and every bar stays beyond the near plane.
Mesh buildFaceMaskMesh();

// The colour code of a colour, as stored in the files.
float colorCode(Color color);

// The OBJ text of a mesh: one position per corner (so each corner's code is free), shared normals
// and texture coordinates, with the given comment lines at the top.
std::string writeObjText(const Mesh& mesh, const std::vector<std::string>& comments);
