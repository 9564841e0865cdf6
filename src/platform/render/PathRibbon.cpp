/*
 * Samples a path at even distances, puts a left and a right vertex at each cross section and joins
 * neighbouring pairs with two triangles. Awake and each later Rebuild make a whole new mesh and
 * pass it to the object's renderer. Without a path, or with a length or width not above zero, that
 * mesh is empty.
 */
#include "platform/render/PathRibbon.h"

#include <algorithm>
#include <cmath>

#include "platform/path/Path.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

namespace {
constexpr float kMinSegment = 0.05f;
constexpr int kMaxSections = 20000;
}  // namespace

void PathRibbon::Reflect(Reflector& r) {
    r.Field("path", path);
    r.Field("width", width);
    if (!(width >= 0)) r.Invalid("width", "width must be 0 or more");
    r.Field("height", height);
    r.Field("color", color);
    r.Field("segmentLength", segmentLength);
    if (!(segmentLength >= kMinSegment))
        r.Invalid("segmentLength", "segmentLength must be at least 0.05");
}

void PathRibbon::Awake() { Rebuild(); }

Path* PathRibbon::ResolvePath() const {
    if (Path* p = path.Get()) return p;
    return gameObject().GetComponent<Path>();
}

MeshRenderer& PathRibbon::Renderer() {
    MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
    if (!renderer) renderer = &gameObject().AddComponent<MeshRenderer>();
    // Checked on every rebuild, but a renderer that already has a material is left alone, so
    // changing `color` later does not repaint the band.
    if (renderer->materialCount() == 0) {
        auto paint = std::make_shared<Material>(std::string(gameObject().name()) + " ribbon");
        paint->SetColor("_BaseColor", color);
        renderer->SetSharedMaterials({std::move(paint)});
    }
    return *renderer;
}

void PathRibbon::Rebuild() {
    auto built = std::make_shared<Mesh>();
    const Path* road = ResolvePath();
    const float length = road ? road->length() : 0.0f;
    if (length > 0 && width > 0) {
        // Content validation refuses a bad spacing; code that sets one still gets a bounded mesh.
        const float step = std::isfinite(segmentLength) ? std::max(segmentLength, kMinSegment) : 0.5f;
        // Rounding up keeps the spacing at or below the step: length 10.2 with step 0.5 gives 21
        // sections of about 0.486. Past the cap the spacing grows instead.
        const int sections = std::clamp(static_cast<int>(std::ceil(length / step)), 1, kMaxSections);
        const Transform& own = transform();
        const Quaternion toLocal = Quaternion::Inverse(own.rotation());
        const Vector3 up = Vector3::up();
        const Vector3 localUp = toLocal * up;
        const float half = width * 0.5f;
        // Serves when the path starts out vertical, before any section has given a sideways
        // direction.
        Vector3 side = Vector3::right();
        built->vertices.reserve(2 * (sections + 1));
        for (int i = 0; i <= sections; ++i) {
            const float distance = length * static_cast<float>(i) / static_cast<float>(sections);
            const double percent = road->PercentAtDistance(distance);
            const Vector3 centre = road->EvaluatePosition(percent) + up * height;
            Vector3 across = Vector3::Cross(up, road->EvaluateDirection(percent));
            across.y = 0;
            // A path running straight up or down has no sideways; keep the last one.
            if (across.sqrMagnitude() > 1e-10f) side = across.normalized();
            built->vertices.push_back(own.InverseTransformPoint(centre - side * half));
            built->vertices.push_back(own.InverseTransformPoint(centre + side * half));
            // Dividing by the width keeps the texture in proportion: at width 3, v grows by 1
            // every 3 units of road.
            const float v = distance / width;
            built->uvs.push_back({0, v});
            built->uvs.push_back({1, v});
            built->normals.push_back(localUp);
            built->normals.push_back(localUp);
        }
        built->indices.reserve(6 * sections);
        for (uint32_t i = 0; i < static_cast<uint32_t>(sections); ++i) {
            // Section i owns vertices 2i and 2i + 1, so i = 1 joins 2 and 3 to 4 and 5.
            const uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
            // Wound so that each triangle's front faces up, as its normals do.
            built->indices.insert(built->indices.end(), {l0, l1, r0, r0, l1, r1});
        }
    }
    // An empty mesh is handed over too, so the renderer neither keeps the former band nor goes
    // back to its primitive.
    mesh_ = built;
    Renderer().SetCustomMesh(mesh_);
}

}  // namespace yf
