/*
 * Tests the ray against each enabled mesh renderer of each active object and keeps the handle with
 * the smallest distance. The bounding box comes first as a cheap rejection; a custom mesh then has
 * to be hit in one of its triangles. Both tests work in the object's own space but return
 * distances in the world ray's units, so results from differently scaled objects can be compared.
 */
#include "platform/window/editor/ObjectPicker.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/window/editor/RendererBounds.h"

namespace yf {

namespace {

// Distance along the ray to the nearest triangle of a custom mesh, or negative for none.
float HitTriangles(const GameObject& o, const Mesh& mesh, Vector3 scale, const Ray& ray) {
    const Transform& t = o.transform();
    const Vector3 origin = t.InverseTransformPoint(ray.origin);
    // Left unnormalized on purpose: under a scale of 2 a unit direction becomes 0.5 long, so a
    // wall 10 away in the world, 5 away here, still gives d = 10.
    const Vector3 dir = t.InverseTransformPoint(ray.origin + ray.direction) - origin;
    float best = -1;
    // The i + 2 bound ignores an incomplete triangle at the end of the index list.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3 a = Vector3::Scale(mesh.vertices[mesh.indices[i]], scale);
        const Vector3 e1 = Vector3::Scale(mesh.vertices[mesh.indices[i + 1]], scale) - a;
        const Vector3 e2 = Vector3::Scale(mesh.vertices[mesh.indices[i + 2]], scale) - a;
        const Vector3 p = Vector3::Cross(dir, e2);
        const float det = Vector3::Dot(e1, p);
        // The ray runs parallel to the triangle, or the triangle has no area; dividing by det
        // would blow up. Either sign of det passes, so back faces can be picked too.
        if (det > -1e-12f && det < 1e-12f) continue;
        const Vector3 s = origin - a;
        const float u = Vector3::Dot(s, p) / det;
        if (u < 0 || u > 1) continue;
        const Vector3 q = Vector3::Cross(s, e1);
        const float v = Vector3::Dot(dir, q) / det;
        // u and v are weights along the two edges; a sum over 1 lies beyond the third side.
        if (v < 0 || u + v > 1) continue;
        const float d = Vector3::Dot(e2, q) / det;
        if (d >= 0 && (best < 0 || d < best)) best = d;
    }
    return best;
}

}  // namespace

ObjectHandle ObjectPicker::Pick(const Scene& scene, const Ray& ray) {
    ObjectHandle best;
    float nearest = 0;
    scene.ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components()) {
            const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r || !r->enabled) continue;
            float d = RendererBounds::Of(*r).Hit(o, ray);
            // The triangle result replaces the box's, so a click through a gap in the mesh gives
            // -1 and falls to what lies behind.
            if (d >= 0 && r->customMesh()) d = HitTriangles(o, *r->customMesh(), r->size, ray);
            // IsEmpty lets the first hit in whatever its distance. On a tie the object visited
            // first stays.
            if (d >= 0 && (best.IsEmpty() || d < nearest)) {
                best = o.handle();
                nearest = d;
            }
        }
    });
    return best;
}

}  // namespace yf
