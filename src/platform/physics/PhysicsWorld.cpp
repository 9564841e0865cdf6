/*
 * Runs a scene's physics by passing work between the proxy sync, the query tree, the Bullet bridge
 * and the contact tracker. A step reads the objects into proxies, simulates, reads the carried
 * colliders again and then looks for trigger contacts, each stage working on what the one before
 * left. Ray queries first take in newly made colliders, then ask the tree; the cached and grouped
 * forms hand back kept answers once the tree has proven them.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>

#include "platform/engine/RunContext.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/DynamicsBridge.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/physics/ProxySync.h"
#include "platform/physics/QueryTree.h"
#include "platform/physics/RayCache.h"
#include "platform/physics/RayGroupCache.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

// The sync is built from references to the tree and the bridge, so both must exist before it. The
// settings are kept by pointer and must outlive the world.
PhysicsWorld::PhysicsWorld(const RunState& settings)
    : settings_(&settings),
      tree_(std::make_unique<QueryTree>()),
      bridge_(std::make_unique<DynamicsBridge>()),
      contacts_(std::make_unique<ContactTracker>()),
      sync_(std::make_unique<ProxySync>(*this, *tree_, *bridge_)) {}

// The sync's destructor calls into the bridge and clears the world and proxy pointers of
// components still registered, so it has to run while the other parts are alive.
PhysicsWorld::~PhysicsWorld() { sync_.reset(); }

void PhysicsWorld::Step(float dt) {
    sync_->Sync(settings_->gravity);
    // Copied and cleared before the simulation, so whatever sets the flag from here on counts for
    // the next step.
    const bool given = bodiesGiven_;
    bodiesGiven_ = false;
    // The sync above read the carried colliders before the bodies moved; without the second
    // refresh the contacts would be tested at the old poses.
    if (bridge_->Simulate(sync_->bodies(), sync_->dynamicBodies(), given, dt, settings_->gravity))
        sync_->RefreshCarried();
    contacts_->Update(sync_->colliders(), *tree_);
}

std::vector<TriggerContact> PhysicsWorld::TakeTriggerBegins() { return contacts_->TakeBegun(); }

void PhysicsWorld::TakeTriggerBegins(std::vector<TriggerContact>& into) { contacts_->TakeBegun(into); }

void PhysicsWorld::SyncTransforms() { sync_->Sync(settings_->gravity); }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) const {
    return Cast(origin, direction, hit, maxDistance, layerMask, triggers, nullptr);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, RayCache& cache, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) const {
    return Cast(origin, direction, hit, maxDistance, layerMask, triggers, &cache);
}

namespace {
// The object a hit reports: the collider's Rigidbody's, or its own when it has none.
ObjectHandle HitObject(const ColliderProxy& p) {
    Rigidbody* body = p.collider->attachedRigidbody();
    return body ? body->gameObject().handle() : p.object->handle();
}

// `dir` must be the unit vector that was cast, since the distance is measured along it: from the
// origin along (1, 0, 0), a distance of 5 gives the point (5, 0, 0).
void Fill(RaycastHit& hit, Vector3 origin, Vector3 dir, const QueryTree::RayHit& found) {
    hit.distance = found.distance;
    hit.point = origin + dir * found.distance;
    hit.normal = found.normal;
    hit.collider = found.proxy->collider->handle();
    hit.object = HitObject(*found.proxy);
}
}  // namespace

bool PhysicsWorld::HitTriggers(QueryTriggerInteraction triggers) const {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && settings_->queriesHitTriggers);
}

bool PhysicsWorld::Cast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                        QueryTriggerInteraction triggers, RayCache* cache) const {
    // Comes before the empty check below, because a collider made since the last step may be the
    // first one in the tree.
    sync_->RefreshFresh();
    const Vector3 dir = cache ? cache->Unit(direction) : direction.normalized();
    // The negated comparison turns away NaN as well as negative distances, which `maxDistance < 0`
    // would not. A miss leaves `hit` untouched.
    if (dir == Vector3::zero() || !(maxDistance >= 0) || tree_->empty()) return false;
    const bool hitTriggers = HitTriggers(triggers);
    QueryTree::RayHit found;
    const bool met = cache ? tree_->Raycast(origin, dir, maxDistance, layerMask, hitTriggers, found, *cache)
                           : tree_->Raycast(origin, dir, maxDistance, layerMask, hitTriggers, found);
    if (!met) return false;
    Fill(hit, origin, dir, found);
    return true;
}

void PhysicsWorld::Raycast(std::span<SensorRay> rays, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) const {
    sync_->RefreshFresh();
    const bool hitTriggers = HitTriggers(triggers);
    constexpr size_t kChunk = QueryTree::kRaysTogether;
    QueryTree::CachedRay cast[kChunk];
    SensorRay* from[kChunk];
    for (size_t first = 0; first < rays.size(); first += kChunk) {
        const size_t last = std::min(rays.size(), first + kChunk);
        size_t count = 0;
        for (size_t i = first; i < last; ++i) {
            SensorRay& r = rays[i];
            r.met = false;
            const Vector3 dir = r.cache->Unit(r.direction);
            if (dir == Vector3::zero() || !(maxDistance >= 0) || tree_->empty()) continue;
            // Skipped rays leave no gap in `cast`, and `from` leads each slot back to its ray: if
            // the second of three rays has a zero direction, slot 1 holds the third ray.
            QueryTree::CachedRay& c = cast[count];
            c.origin = r.origin;
            c.dir = dir;
            c.cache = r.cache;
            from[count++] = &r;
        }
        tree_->Raycast(std::span(cast, count), maxDistance, layerMask, hitTriggers);
        for (size_t k = 0; k < count; ++k) {
            if (!cast[k].met) continue;
            SensorRay& r = *from[k];
            r.met = true;
            r.distance = cast[k].hit.distance;
            r.object = HitObject(*cast[k].hit.proxy);
        }
    }
}

namespace {
// The differing bits of two vectors, all three pairs at once.
uint32_t BitsApart(Vector3 a, Vector3 b) {
    // Zero only when all the bits agree. 0.0 and -0.0 compare equal as floats but differ here in
    // the sign bit, so they count as a change.
    return (std::bit_cast<uint32_t>(a.x) ^ std::bit_cast<uint32_t>(b.x)) |
           (std::bit_cast<uint32_t>(a.y) ^ std::bit_cast<uint32_t>(b.y)) |
           (std::bit_cast<uint32_t>(a.z) ^ std::bit_cast<uint32_t>(b.z));
}

// The group was kept for these very rays and this query, bit for bit.
bool SameRays(std::span<const PhysicsWorld::SensorRay> rays, const RayGroupCache& group, float maxDistance,
              uint32_t layerMask, bool hitTriggers) {
    // The size check also guards the loop below, which indexes the group's arrays by the ray's
    // number.
    if (!group.kept || rays.size() != group.rays || std::bit_cast<uint32_t>(maxDistance) !=
            std::bit_cast<uint32_t>(group.maxDistance) || layerMask != group.layerMask ||
        hitTriggers != group.hitTriggers)
        return false;
    uint32_t apart = 0;
    for (size_t i = 0; i < rays.size(); ++i)
        apart |= BitsApart(rays[i].origin, group.origin[i]) | BitsApart(rays[i].direction, group.direction[i]) |
                 static_cast<uint32_t>(rays[i].cache != group.cache[i]);
    return apart == 0;
}
}  // namespace

void PhysicsWorld::Raycast(std::span<SensorRay> rays, RayGroupCache& group, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) const {
    // What the cast below does first, so the proof sees the colliders it would.
    sync_->RefreshFresh();
    const bool hitTriggers = HitTriggers(triggers);
    if (SameRays(rays, group, maxDistance, layerMask, hitTriggers) && tree_->GroupHolds(group, layerMask, hitTriggers)) {
        RefreshObjects(group);
        HeldAnswers(group, rays);
        return;
    }
    Raycast(rays, maxDistance, layerMask, triggers);
    // Moves on every fresh cast, even one that finds the same hits, so an unchanged count proves
    // unchanged answers but a changed one proves nothing.
    ++group.answers;
    // The rays as that cast gave them to the tree; a group only of rays it cast at all.
    group.kept = false;
    // Leaving here or in the loop below keeps the answers already written to `rays`; the group
    // just stays unkept, so the next call casts again.
    if (rays.size() > RayGroupCache::kMaxRays || !(maxDistance >= 0) || tree_->empty()) return;
    QueryTree::CachedRay cast[RayGroupCache::kMaxRays];
    for (size_t i = 0; i < rays.size(); ++i) {
        const Vector3 dir = rays[i].cache->Unit(rays[i].direction);
        if (dir == Vector3::zero()) return;
        cast[i].origin = rays[i].origin;
        cast[i].dir = dir;
        cast[i].cache = rays[i].cache;
    }
    tree_->KeepGroup(std::span<const QueryTree::CachedRay>(cast, rays.size()), maxDistance, layerMask, hitTriggers,
                     group);
    if (!group.kept) return;
    group.maxDistance = maxDistance;
    group.layerMask = layerMask;
    group.hitTriggers = hitTriggers;
    // Stays 0 when no ray hit anything; RefreshObjects then finds no hit either and never compares
    // it.
    group.lineage = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        group.origin[i] = rays[i].origin;
        group.direction[i] = rays[i].direction;
        if (!rays[i].met) continue;
        group.object[i] = rays[i].object;
        if (group.lineage == 0) group.lineage = rays[i].cache->found->object->scene().lineageVersion();
    }
}

// A new parent can give a hit collider another Rigidbody, and so another reported object, while
// the ray's hit itself stays. The lineage version tells when that has to be looked up again.
void PhysicsWorld::RefreshObjects(RayGroupCache& group) {
    for (size_t i = 0; i < group.rays; ++i) {
        const RayCache& c = *group.cache[i];
        if (!c.found) continue;
        // Every collider of the world is of the one scene.
        const uint64_t lineage = c.found->object->scene().lineageVersion();
        if (lineage == group.lineage) return;
        // Goes on from the first hit with the same index, since the rays before it met nothing:
        // with hits at 2 and 4 of five rays, the outer loop passes 0 and 1 and this one covers 2
        // to 4.
        for (; i < group.rays; ++i) {
            const ColliderProxy* found = group.cache[i]->found;
            if (!found) continue;
            const ObjectHandle object = HitObject(*found);
            // The count moves here without a new cast, so that a caller watching it notices the
            // changed object.
            if (object != group.object[i]) ++group.answers;
            group.object[i] = object;
        }
        group.lineage = lineage;
        return;
    }
}

// `answers` must be no longer than the group and in its order. For a miss only `met` is written;
// the distance and object keep their old values.
void PhysicsWorld::HeldAnswers(const RayGroupCache& group, std::span<SensorRay> answers) {
    for (size_t i = 0; i < answers.size(); ++i) {
        SensorRay& r = answers[i];
        const RayCache& c = *group.cache[i];
        r.met = c.found != nullptr;
        if (!r.met) continue;
        r.distance = c.distance;
        r.object = group.object[i];
    }
}

bool PhysicsWorld::RaycastAgain(RayGroupCache& group, float maxDistance, uint32_t layerMask,
                                QueryTriggerInteraction triggers) const {
    // As the group call does first; taking in new colliders again is a no-op, so a caller that
    // then makes that call changes nothing by having come here.
    sync_->RefreshFresh();
    const bool hitTriggers = HitTriggers(triggers);
    // The rays themselves are not compared, as the caller vouches for them. A false result does
    // not clear `kept` here, so the group call that follows makes its own check.
    if (!group.kept || std::bit_cast<uint32_t>(maxDistance) != std::bit_cast<uint32_t>(group.maxDistance) ||
        layerMask != group.layerMask || hitTriggers != group.hitTriggers ||
        !tree_->GroupHolds(group, layerMask, hitTriggers))
        return false;
    RefreshObjects(group);
    return true;
}

void PhysicsWorld::PrepareQuery() const { sync_->RefreshFresh(); }

// These counts walk the proxy lists and pass over removed entries, which stay there until the next
// sync compacts them.
size_t PhysicsWorld::colliderCount() const { return sync_->colliderCount(); }
size_t PhysicsWorld::bodyCount() const { return sync_->bodyCount(); }
size_t PhysicsWorld::simulatedBodyCount() const { return sync_->simulatedBodyCount(); }

void PhysicsWorld::Add(Collider& collider) { sync_->Add(collider); }
// The collider leaves the query tree at once, so later queries no longer meet it.
void PhysicsWorld::Remove(Collider& collider) { sync_->Remove(collider); }
void PhysicsWorld::Add(Rigidbody& body) {
    sync_->Add(body);
    bodiesGiven_ = true;
}
void PhysicsWorld::Remove(Rigidbody& body) { sync_->Remove(body); }

}  // namespace yf
