#include "platform/window/editor/RendererBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace yf {

RendererBounds RendererBounds::Of(const MeshRenderer& renderer) {
    const auto& custom = renderer.customMesh();
    if (!custom) {
        Vector3 s = renderer.size;
        // A plane is flat; give it a sliver of thickness so it can be hit and outlined.
        if (renderer.mesh == "plane") s.y = 0.02f;
        return {Vector3::zero(), s};
    }
    if (custom->vertices.empty()) return {Vector3::zero(), Vector3::zero()};
    Vector3 lo = custom->vertices.front(), hi = lo;
    for (Vector3 v : custom->vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    const Vector3 scale = renderer.size;
    return {Vector3::Scale((lo + hi) * 0.5f, scale), Vector3::Scale(hi - lo, scale)};
}

float RendererBounds::Hit(const GameObject& object, const Ray& ray) const {
    const Transform& t = object.transform();
    // Into the object's space, where the box is axis-aligned (slab test).
    const Vector3 origin = t.InverseTransformPoint(ray.origin) - center;
    const Vector3 through = t.InverseTransformPoint(ray.origin + ray.direction) - center;
    const Vector3 dir = through - origin;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    const float h[3] = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return -1;
            continue;
        }
        float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    if (enter > leave || leave < 0) return -1;
    // The parameter is in units of the world direction, which is a unit vector.
    return std::max(enter, 0.0f);
}

}  // namespace yf
