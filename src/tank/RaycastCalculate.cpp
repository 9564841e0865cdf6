#include "tank/RaycastCalculate.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <bit>
#include <span>

#include "platform/input/InputSystem.h"
#include "platform/render/Gizmos.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "tank/TankController.h"

namespace yf {

namespace {
constexpr size_t kRaysPerDirection = RaycastCalculate::kRaysPerDirection;

using PointRay = RaycastCalculate::PointRay;
using Standing = RaycastCalculate::Standing;
constexpr size_t kRays = 2 * kRaysPerDirection;

// One side's rays: one per sensor point, each keeping its last answer in its cache (same index),
// which the physics world hands back only while it is what a new cast would give, and its ray.
struct Side {
    const std::vector<ObjectHandle>& points;
    std::vector<float>& distances;
    ObjectHandle& met;
    std::span<RayCache> caches;
    std::span<PointRay> rays;

    size_t count() const { return std::min({points.size(), distances.size(), caches.size()}); }
};

// The ray from the point's position along its forward axis. The pose version moves whenever the
// point, having been read, goes stale (it or an ancestor changed), so an unchanged version after
// the reads below means the same world pose; the reads leave it fresh, so the next change moves it.
const PointRay& RayOf(PointRay& kept, const GameObject& point) {
    const Transform& t = point.transform();
    if (kept.point != point.handle() || kept.poseVersion != t.poseVersion()) {
        kept.origin = t.position();
        kept.direction = t.forward();
        kept.poseVersion = t.poseVersion();
        kept.point = point.handle();
    }
    return kept;
}

// Casts the rays of both sides together into `distances` (same index); `met` takes the object
// of every hit of its side in turn, so it ends on the hit with the highest index and keeps its
// value when none hits. A point in another physics world than the first point's is cast alone;
// the others are one group, whose kept answers a standing sensor has proven at once.
constexpr int8_t kNone = -1, kAlone = -2;

// Lays the rays' answers out as Measure does, in the order of the points, so `met` ends on the
// last hit of its side; a ray without a point leaves its distance as it was. What it writes is
// kept in `standing`.
void LayOut(Side (&sides)[2], Standing& standing, const PhysicsWorld::SensorRay* rays) {
    for (size_t s = 0; s < 2; ++s) {
        standing.sideMet[s] = false;
        for (size_t i = 0; i < kRaysPerDirection; ++i) {
            const size_t k = s * kRaysPerDirection + i;
            const int8_t at = standing.place[k];
            if (at < 0) continue;
            const PhysicsWorld::SensorRay& r = rays[at];
            if (r.met) {
                sides[s].met = r.object;
                standing.met[s] = r.object;
                standing.sideMet[s] = true;
            }
            sides[s].distances[i] = standing.distance[k] = r.met ? r.distance : RaycastCalculate::kMissDistance;
        }
    }
}

// What LayOut wrote the last time, written again: the same answers lay out the same values.
void LayOutAgain(Side (&sides)[2], const Standing& standing) {
    for (size_t s = 0; s < 2; ++s) {
        for (size_t i = 0; i < kRaysPerDirection; ++i) {
            const size_t k = s * kRaysPerDirection + i;
            if (standing.place[k] >= 0) sides[s].distances[i] = standing.distance[k];
        }
        if (standing.sideMet[s]) sides[s].met = standing.met[s];
    }
}

// A standing sensor told without making its rays again: when the points the last measure cast are
// the ones there now, none gone or come, each with the pose version its ray was read at (so
// RayOf hands back the same ray), all in one world, that measure's rays come again to the bit
// with the same caches, and the group's proof gives what Measure would. False when it cannot
// tell; then nothing Measure reads has changed. A point's handle that resolves names the object
// RayOf compares, and a live point of the sensor's own run is in the run's one current scene,
// the sensor's, so their world is the sensor's. While the group's count of answers stays what it
// was at the last lay-out, its answers are the ones laid out then.
bool MeasureAgain(Side (&sides)[2], RayGroupCache& group, Standing& standing, const Scene& own) {
    if (!standing.kept) return false;
    const RunContext* run = &own.run();
    uint8_t present = 0;
    for (size_t s = 0; s < 2; ++s) {
        const size_t n = sides[s].count();
        for (size_t i = 0; i < kRaysPerDirection; ++i) {
            const ObjectHandle& handle = sides[s].points[i];
            const GameObject* point = i < n ? handle.Get() : nullptr;
            if (!point) continue;
            present |= static_cast<uint8_t>(1u << (s * kRaysPerDirection + i));
            const PointRay& kept = sides[s].rays[i];
            if (handle.run != run || kept.point != handle || kept.poseVersion != point->transform().poseVersion())
                return false;
        }
    }
    const size_t rays = static_cast<size_t>(std::popcount(present));
    if (present == 0 || present != standing.present || group.rays != rays) return false;
    if (!own.physics().RaycastAgain(group)) return false;
    if (group.answers == standing.answers) {
        LayOutAgain(sides, standing);
        return true;
    }
    PhysicsWorld::SensorRay answers[kRays];
    PhysicsWorld::HeldAnswers(group, std::span(answers, rays));
    LayOut(sides, standing, answers);
    standing.answers = group.answers;
    return true;
}

void Measure(Side (&sides)[2], RayGroupCache& group, Standing& standing, const Scene& own) {
    if (MeasureAgain(sides, group, standing, own)) return;
    // Ray k is point k % 3 of side k / 3: its place in `rays` when cast with the first point's
    // world, kAlone when its point is in another world, kNone without a point.
    int8_t place[kRays];
    const GameObject* points[kRays];
    PhysicsWorld::SensorRay rays[kRays];
    size_t count = 0;
    const PhysicsWorld* world = nullptr;
    for (size_t s = 0; s < 2; ++s) {
        const size_t n = sides[s].count();
        for (size_t i = 0; i < kRaysPerDirection; ++i) {
            const size_t k = s * kRaysPerDirection + i;
            const GameObject* point = i < n ? sides[s].points[i].Get() : nullptr;
            points[k] = point;
            if (!point) {
                place[k] = kNone;
                continue;
            }
            const PhysicsWorld& own = point->scene().physics();
            if (!world) world = &own;
            if (&own != world) {
                place[k] = kAlone;
                continue;
            }
            PhysicsWorld::SensorRay& r = rays[count];
            const PointRay& ray = RayOf(sides[s].rays[i], *point);
            r.origin = ray.origin;
            r.direction = ray.direction;
            r.cache = &sides[s].caches[i];
            place[k] = static_cast<int8_t>(count++);
        }
    }
    if (world) world->Raycast(std::span(rays, count), group);
    bool alone = false;
    uint8_t present = 0;
    for (size_t k = 0; k < kRays; ++k) {
        alone |= place[k] == kAlone;
        if (place[k] != kNone) present |= static_cast<uint8_t>(1u << k);
    }
    standing.kept = world && !alone && group.kept;
    standing.present = present;
    std::copy(std::begin(place), std::end(place), standing.place);
    if (!alone) {
        LayOut(sides, standing, rays);
        standing.answers = group.answers;
        return;
    }
    // In the order of the points, so `met` ends on the last hit of its side.
    for (size_t s = 0; s < 2; ++s) {
        for (size_t i = 0; i < kRaysPerDirection; ++i) {
            const size_t k = s * kRaysPerDirection + i;
            bool met = false;
            float distance = 0;
            if (place[k] == kNone) continue;
            if (place[k] == kAlone) {
                const GameObject* point = points[k];
                const PointRay& ray = RayOf(sides[s].rays[i], *point);
                RaycastHit hit;
                met = point->scene().physics().Raycast(ray.origin, ray.direction, hit, sides[s].caches[i]);
                distance = hit.distance;
                if (met) sides[s].met = hit.object;
            } else {
                const PhysicsWorld::SensorRay& r = rays[place[k]];
                met = r.met;
                distance = r.distance;
                if (met) sides[s].met = r.object;
            }
            sides[s].distances[i] = met ? distance : RaycastCalculate::kMissDistance;
        }
    }
}

// What Measure does to the physics worlds, without the casts: each world one of its rays would be
// cast in takes in the colliders made this frame, as a cast would (again is a no-op), so the
// worlds go on exactly as if the sensor had measured. Points of the sensor's own run resolve in
// its one current scene, so when all are, the first that resolves prepares the only world. The
// points are the first `count` of each side, as Measure casts them.
void PrepareWorlds(const ObjectHandle* forward, size_t forwardCount, const ObjectHandle* backward,
                   size_t backwardCount, const RunContext& own) {
    // At most three points a side: told without a loop.
    static_assert(kRaysPerDirection == 3);
    const auto allOwn = [&own](const ObjectHandle* points, size_t n) {
        switch (n) {
            case 3:
                if (points[2].run != &own) return false;
                [[fallthrough]];
            case 2:
                if (points[1].run != &own) return false;
                [[fallthrough]];
            case 1:
                return points[0].run == &own;
            default:
                return true;
        }
    };
    const bool oneRun = allOwn(forward, forwardCount) && allOwn(backward, backwardCount);
    // False once the only world is prepared.
    const auto prepare = [oneRun](const ObjectHandle* points, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const GameObject* point = points[i].Get();
            if (!point) continue;
            point->scene().physics().PrepareQuery();
            if (oneRun) return false;
        }
        return true;
    };
    if (prepare(forward, forwardCount)) prepare(backward, backwardCount);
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
    controller_ = gameObject().GetComponent<TankController>();
}

void RaycastCalculate::Update() {
    if (MayBeRead()) {
        CalculateRaycast();
        return;
    }
    // Side::count's points, without making the sides: most sensors take this path every frame.
    const size_t forward = std::min({forwardRaycastTransforms.size(), forwardDistance.size(), kRaysPerDirection});
    const size_t backward = std::min({backwardRaycastTransforms.size(), backwardDistance.size(), kRaysPerDirection});
    PrepareWorlds(forwardRaycastTransforms.data(), forward, backwardRaycastTransforms.data(), backward, scene().run());
}

namespace {
// MayBeRead's last steps, for a tank that drives or while a pointer is held.
[[gnu::noinline]] bool MayBeReadHeldOrDriving(const TankController& controller, const RunState& run, const Scene& scene) {
    if (controller.inMoveLock && !controller.sequence.MayCompleteWithin(scene.time().deltaTime)) return false;
    if (run.pressAndReleaseTogether) return true;
    const InputSystem& input = scene.input();
    return input.IsPointerHeld() && input.HoldsPressOn(controller.handle());
}
}  // namespace

// The game reads a sensor only when its tank is swiped (TankController::Move), which the
// controller refuses once inRoad is set; only the controller's Start clears it, and the engine
// starts a component once, so a started controller on the road never reads the sensor again. Nor
// is any sensor read once the run takes no more input. An editor view may draw or list the values
// after any frame, so they are measured while one is there.
// A swipe is refused too while inMoveLock is set, which only the completion of the drive that set
// it clears. Swipes come in the input phase, before the components' updates, so what a frame
// measures is read next frame at the soonest: a driving tank's sensor need not measure in a frame
// whose tween phase surely does not complete the drive. For the same reason a sensor measures only
// when a release can reach its controller next frame: the release of the press held on it now,
// or a press and its release in one frame where the run may bring such a pair.
bool RaycastCalculate::MayBeRead() const {
    const RunState& run = scene().runState();
    if (run.editorView) return true;
    if (run.inputEnded) return false;
    if (!controller_ || !controller_->started()) return true;
    if (controller_->inRoad) return false;
    // No pointer held is no press held on the controller: without a drive either, only a press
    // and its release in one frame may reach it, told without the calls below.
    if (!controller_->inMoveLock && !scene().input().IsPointerHeld()) return run.pressAndReleaseTogether;
    return MayBeReadHeldOrDriving(*controller_, run, scene());
}

void RaycastCalculate::CalculateRaycast() {
    Side sides[2] = {{forwardRaycastTransforms, forwardDistance, forwardTank, forwardCaches_, forwardRays_},
                     {backwardRaycastTransforms, backwardDistance, backwardTank, backwardCaches_, backwardRays_}};
    Measure(sides, group_, standing_, scene());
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
