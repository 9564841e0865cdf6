/*
 * Breaks wire shapes into single line segments, which AddLine puts in the depth-tested or the
 * on-top list.
 */
#include "platform/window/LineBatch.h"

#include <cmath>

namespace yf {

void LineBatch::AddWireBox(const Matrix4& model, Vector3 center, Vector3 size, Color color, bool onTop) {
    Vector3 h = size * 0.5f;
    Vector3 c[8];
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 (binary 101)
    // is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        c[i] = model.MultiplyPoint(center + Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Each edge joins two corners whose indices differ in one bit.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) AddLine(c[e[0]], c[e[1]], color, onTop);
}

void LineBatch::AddWireSphere(Vector3 center, float radius, Color color, bool onTop) {
    constexpr int kSegments = 24;
    for (int axis = 0; axis < 3; ++axis) {
        auto point = [&](int i) {
            float a = 2.0f * 3.14159265f * static_cast<float>(i) / kSegments;
            float u = std::cos(a) * radius, v = std::sin(a) * radius;
            if (axis == 0) return center + Vector3{0, u, v};
            if (axis == 1) return center + Vector3{u, 0, v};
            return center + Vector3{u, v, 0};
        };
        // The last segment ends at point 24, a full turn, which closes the circle.
        for (int i = 0; i < kSegments; ++i) AddLine(point(i), point(i + 1), color, onTop);
    }
}

}  // namespace yf
