#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace yf {

// The mesh kinds a MeshRenderer names, in the order the renderer batches them.
enum class MeshKind : uint8_t { Box, Cylinder, Sphere, Capsule, Cone, Plane, Count };

// The kind for a renderer's mesh name; Box for an unknown name (validation reports those).
MeshKind MeshKindFromName(std::string_view name);

// One vertex of a unit primitive: centred on the origin, one unit across on every axis it spans
// (a plane lies in x-z). `part` picks the material slot: 1 on a box's two side faces (x), where a
// second material (a tank's tracks) goes, else 0. For a capsule, `stretch` is -1 or +1 on the
// lower and upper caps: the renderer moves them apart so the caps stay round at any length.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float part;
    float stretch;
};

struct PrimitiveMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    static PrimitiveMesh Make(MeshKind kind);
};

}  // namespace yf
