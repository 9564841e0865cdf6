#include "platform/physics/ContactTracker.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "platform/physics/BoxCapsuleOverlap.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/physics/QueryTree.h"
#include "platform/scene/GameObject.h"

namespace yf {

namespace {

bool Overlap(const ColliderProxy& a, const ColliderProxy& b) {
    bool overlap;
    if (ExactOverlap(a.geom, b.geom, overlap)) return overlap;
    // A box and a capsule: GJK on the shapes' cores; each core plus its margin is the shape
    // (so box edges are rounded by Bullet's small margin). Told without it where that is sure.
    const float margins = a.shape->getMargin() + b.shape->getMargin();
    const bool boxFirst = a.geom.shape == Collider::Shape::Box;
    const ColliderProxy& box = boxFirst ? a : b;
    const ColliderProxy& capsule = boxFirst ? b : a;
    if (DecideBoxCapsule(box.geom, static_cast<const btBoxShape&>(*box.shape), capsule.geom,
                         static_cast<const btCapsuleShape&>(*capsule.shape), margins, overlap))
        return overlap;
    btGjkEpaSolver2::sResults r;
    btVector3 guess = ToBt(b.geom.center - a.geom.center);
    if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
    if (!btGjkEpaSolver2::Distance(a.shape.get(), PoseOf(a.geom), b.shape.get(), PoseOf(b.geom), guess, r))
        return true;
    return r.distance < margins;
}

ObjectHandle BodyObject(const ColliderProxy& p) {
    return p.body && p.body->object != p.object ? p.body->object->handle() : ObjectHandle{};
}

}  // namespace

// In line in the walk: a battle tests every tank on the road every step.
[[gnu::always_inline]] inline bool ContactTracker::TestedOverlap(ColliderProxy& first, ColliderProxy& second,
                                                                 bool& overlapped) {
    const bool loFirst = first.id < second.id;
    const ColliderProxy& lo = loFirst ? first : second;
    const ColliderProxy& hi = loFirst ? second : first;
    PairTests::Test now{lo.id, hi.id, lo.geomVersion, hi.geomVersion, loFirst, false};
    const PairTests::Test* was = tests_.Last(lo.id, hi.id, second.pairTests, first.pairTests);
    now.overlap = was && was->SameInput(now) ? was->overlap : Overlap(first, second);
    overlapped = was && was->overlap;
    tests_.Add(now, second.pairTests);
    return now.overlap;
}

void ContactTracker::Update(const std::vector<std::unique_ptr<ColliderProxy>>& colliders, QueryTree& tree) {
    fresh_.clear();
    // Pairs not tested in this step are dropped: a pair met again later is tested afresh.
    tests_.NextStep();
    for (auto& tp : colliders) {
        ColliderProxy& t = *tp;
        // Most colliders are no trigger, which is told first; a removed one is not live either.
        if (!t.trigger || !t.live || !t.collider) continue;
        for (ColliderProxy* c : tree.Query(t.bounds, t.contactQuery)) {
            if (c == &t || !c->live) continue;
            if (c->trigger && c->id < t.id) continue;  // found from the other trigger
            if (!t.body && !c->body) continue;
            if (t.body && t.body == c->body) continue;
            bool overlapped;
            if (!t.bounds.Overlaps(c->bounds) || !TestedOverlap(t, *c, overlapped) || overlapped) continue;
            const ColliderProxy* lo = t.id < c->id ? &t : c;
            const ColliderProxy* hi = t.id < c->id ? c : &t;
            fresh_.push_back({{lo->id, hi->id}, lo, hi});
        }
    }
    // Every pair is found once (from its trigger, or from the earlier of two triggers), so the
    // keys are unique and the order is the keys' alone.
    std::sort(fresh_.begin(), fresh_.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    begun_.clear();
    for (const Contact& c : fresh_)
        begun_.push_back({c.lo->object->handle(), BodyObject(*c.lo), c.hi->object->handle(), BodyObject(*c.hi)});
}

std::vector<TriggerContact> ContactTracker::TakeBegun() {
    std::vector<TriggerContact> out;
    TakeBegun(out);
    return out;
}

void ContactTracker::TakeBegun(std::vector<TriggerContact>& into) {
    into.clear();
    into.swap(begun_);
}

}  // namespace yf
