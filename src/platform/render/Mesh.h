#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace yf {

// A triangle mesh built by code (a road ribbon, say), for a MeshRenderer to draw in place of its
// primitive. Vertices are in the renderer's object space and are scaled by the renderer's `size`
// like a primitive's unit mesh. Every vertex has a normal and a texture coordinate; each three
// indices make one triangle, whose front is the side the cross product (b - a) x (c - a) points
// to, the same side as its normals.
struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace yf
