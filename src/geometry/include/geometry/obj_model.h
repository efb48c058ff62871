#pragma once
// Wavefront OBJ models flattened into one mesh: every face corner becomes its own vertex, indices run
// 0, 1, 2, ..., texture v is flipped (1 - v) and missing normals stay (0, 0, 0).
#include "geometry/geometry_data.h"

#include <string>

// Loads the file at path (relative to the working directory) with triangulation on; colours are
// (0, 0, 0) when zeroColors is set, otherwise the file's vertex colours or (1, 1, 1).
// Throws std::runtime_error when the file cannot be opened ("Cannot open file [<path>]"), is no regular file or
// too large, or its model does not fit into memory ("Cannot load the OBJ file [<path>]: <reason>"), when the
// library cannot parse it (its warning and error text), and when a face refers to a position, normal or
// texture coordinate that the file does not define. Material libraries are never opened.
GeometryData loadObjGeometry(std::string path, bool zeroColors);
