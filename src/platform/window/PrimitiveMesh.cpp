#include "platform/window/PrimitiveMesh.h"

#include <cmath>

namespace yf {

namespace {

constexpr float kPi = 3.14159265f;
// Segments around a round mesh. The software rasteriser shades every vertex in the program's own
// thread, twice a frame (shadow and colour): soldiers' spheres and capsules, many and small, get
// fewer; tents and barrels, few and large, more.
constexpr int kFewSegments = 12;
constexpr int kManySegments = 18;

void Quad(PrimitiveMesh& m, const float (&c)[4][3], const float (&n)[3], float part) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back({{c[i][0], c[i][1], c[i][2]}, {n[0], n[1], n[2]}, {kUv[i][0], kUv[i][1]}, part, 0});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

PrimitiveMesh Box() {
    PrimitiveMesh m;
    const float h = 0.5f;
    // Side faces run their u along z, so a texture offset in u moves along the box's length.
    Quad(m, {{h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}}, {1, 0, 0}, 1);
    Quad(m, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, {-1, 0, 0}, 1);
    Quad(m, {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}}, {0, 1, 0}, 0);
    Quad(m, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0}, 0);
    Quad(m, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1}, 0);
    Quad(m, {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}}, {0, 0, -1}, 0);
    return m;
}

PrimitiveMesh Plane() {
    PrimitiveMesh m;
    Quad(m, {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, {0, 1, 0}, 0);
    return m;
}

// A ring of `n` + 1 vertices at height y with radius r; normals given per vertex.
void Ring(PrimitiveMesh& m, int n, float y, float r, float ny, float nr, float v, float stretch) {
    for (int i = 0; i <= n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        float c = std::cos(a), s = std::sin(a);
        float nx = c * nr, nz = s * nr;
        float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        m.vertices.push_back({{c * r, y, s * r},
                              {nx / len, ny / len, nz / len},
                              {static_cast<float>(i) / static_cast<float>(n), v},
                              0,
                              stretch});
    }
}

// Joins ring `a` to ring `b` (each n + 1 vertices).
void Strip(PrimitiveMesh& m, int n, uint32_t a, uint32_t b) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
        for (uint32_t k : {a + i, b + i, b + i + 1, a + i, b + i + 1, a + i + 1}) m.indices.push_back(k);
}

void Cap(PrimitiveMesh& m, int n, float y, float ny) {
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}, 0, 0});
    const uint32_t ring = static_cast<uint32_t>(m.vertices.size());
    Ring(m, n, y, 0.5f, ny, 0, 0, 0);
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
        for (uint32_t k : {centre, ring + i, ring + i + 1}) m.indices.push_back(k);
}

PrimitiveMesh Cylinder() {
    PrimitiveMesh m;
    const int n = kManySegments;
    Ring(m, n, -0.5f, 0.5f, 0, 1, 0, 0);
    Ring(m, n, 0.5f, 0.5f, 0, 1, 1, 0);
    Strip(m, n, 0, n + 1);
    Cap(m, n, 0.5f, 1);
    Cap(m, n, -0.5f, -1);
    return m;
}

PrimitiveMesh Cone() {
    PrimitiveMesh m;
    // The side's normals lean up by the slope (radius 0.5 over height 1).
    const int n = kManySegments;
    Ring(m, n, -0.5f, 0.5f, 0.5f, 1, 0, 0);
    Ring(m, n, 0.5f, 0.0f, 0.5f, 1, 1, 0);
    Strip(m, n, 0, n + 1);
    Cap(m, n, -0.5f, -1);
    return m;
}

// A sphere of diameter 1; with `capsule`, each half is marked to be pushed up or down.
PrimitiveMesh Sphere(bool capsule) {
    PrimitiveMesh m;
    const int n = kFewSegments;
    const int rows = n / 2;
    uint32_t previous = 0;
    for (int row = 0; row <= rows + (capsule ? 1 : 0); ++row) {
        // A capsule repeats the equator, once for each half, so the halves can part.
        int r = capsule && row > rows / 2 ? row - 1 : row;
        float phi = kPi * static_cast<float>(r) / rows;
        float y = -std::cos(phi) * 0.5f, radius = std::sin(phi) * 0.5f;
        float stretch = capsule ? (row <= rows / 2 ? -1.0f : 1.0f) : 0.0f;
        uint32_t start = static_cast<uint32_t>(m.vertices.size());
        Ring(m, n, y, radius, y * 2, radius * 2 + 1e-6f, static_cast<float>(r) / rows, stretch);
        if (row > 0) Strip(m, n, previous, start);
        previous = start;
    }
    return m;
}

}  // namespace

MeshKind MeshKindFromName(std::string_view name) {
    if (name == "cylinder") return MeshKind::Cylinder;
    if (name == "sphere") return MeshKind::Sphere;
    if (name == "capsule") return MeshKind::Capsule;
    if (name == "cone") return MeshKind::Cone;
    if (name == "plane") return MeshKind::Plane;
    return MeshKind::Box;
}

PrimitiveMesh PrimitiveMesh::Make(MeshKind kind) {
    switch (kind) {
        case MeshKind::Cylinder: return Cylinder();
        case MeshKind::Sphere: return Sphere(false);
        case MeshKind::Capsule: return Sphere(true);
        case MeshKind::Cone: return Cone();
        case MeshKind::Plane: return Plane();
        default: return Box();
    }
}

}  // namespace yf
