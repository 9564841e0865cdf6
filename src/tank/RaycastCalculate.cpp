#include "tank/RaycastCalculate.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <span>

#include "platform/render/Gizmos.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

namespace {
constexpr size_t kRaysPerDirection = RaycastCalculate::kRaysPerDirection;

// Casts one ray per sensor point into `distances` (same index); `met` takes the object of every
// hit in turn, so it ends on the hit with the highest index and keeps its value when none hits.
// Each point keeps its ray's last answer in its cache (same index), which the physics world
// hands back only while it is what a new cast would give.
void Measure(const std::vector<ObjectHandle>& points, std::vector<float>& distances, ObjectHandle& met,
             std::span<RayCache> caches) {
    const size_t count = std::min({points.size(), distances.size(), caches.size()});
    for (size_t i = 0; i < count; ++i) {
        const GameObject* point = points[i].Get();
        if (!point) continue;
        RaycastHit hit;
        if (point->scene().physics().Raycast(point->transform().position(), point->transform().forward(), hit,
                                             caches[i])) {
            distances[i] = hit.distance;
            met = hit.object;
        } else {
            distances[i] = RaycastCalculate::kMissDistance;
        }
    }
}

// The smallest entry, misses included (the first of equals, so -0 before 0 keeps its place); an
// empty list reads 0.
float Closest(const std::vector<float>& distances) {
    return distances.empty() ? 0.0f : *std::min_element(distances.begin(), distances.end());
}

void DrawRay(Gizmos& gizmos, const std::vector<ObjectHandle>& points, size_t i, float length) {
    gizmos.color = length == RaycastCalculate::kMissDistance ? Color::red() : Color::green();
    const GameObject* point = i < points.size() ? points[i].Get() : nullptr;
    if (!point) return;
    const Vector3 from = point->transform().position();
    gizmos.DrawLine(from, from + point->transform().forward() * length);
}
}  // namespace

void RaycastCalculate::Reflect(Reflector& r) {
    r.Field("forwardRaycastTransforms", forwardRaycastTransforms);
    if (forwardRaycastTransforms.size() > kRaysPerDirection)
        r.Invalid("forwardRaycastTransforms", "a sensor has at most three forward points");
    r.Field("backwardRaycastTransforms", backwardRaycastTransforms);
    if (backwardRaycastTransforms.size() > kRaysPerDirection)
        r.Invalid("backwardRaycastTransforms", "a sensor has at most three backward points");
    r.Field("forwardDistance", forwardDistance);
    r.Field("backwardDistance", backwardDistance);
    r.Field("closestForwardDistance", closestForwardDistance);
    r.Field("closestBackwardDistance", closestBackwardDistance);
    r.Field("forwardTank", forwardTank);
    r.Field("backwardTank", backwardTank);
}

void RaycastCalculate::Start() {
    forwardDistance.assign(kRaysPerDirection, 0.0f);
    backwardDistance.assign(kRaysPerDirection, 0.0f);
}

void RaycastCalculate::Update() { CalculateRaycast(); }

void RaycastCalculate::CalculateRaycast() {
    Measure(forwardRaycastTransforms, forwardDistance, forwardTank, forwardCaches_);
    Measure(backwardRaycastTransforms, backwardDistance, backwardTank, backwardCaches_);
    closestForwardDistance = Closest(forwardDistance);
    closestBackwardDistance = Closest(backwardDistance);
}

void RaycastCalculate::OnDrawGizmos(Gizmos& gizmos) {
    for (size_t i = 0; i < forwardDistance.size(); ++i) {
        DrawRay(gizmos, forwardRaycastTransforms, i, forwardDistance[i]);
        if (i < backwardDistance.size()) DrawRay(gizmos, backwardRaycastTransforms, i, backwardDistance[i]);
    }
}

}  // namespace yf
