#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TriggerContact.h"

namespace yf {

class RunState;
class Collider;
class Rigidbody;
class QueryTree;
class DynamicsBridge;
class ContactTracker;
class ProxySync;
struct RayCache;
struct RayGroupCache;

// The scene's physics world over Bullet. A fresh one is made for every scene load, so a run with
// a fixed frame duration repeats to the bit. Colliders and bodies register themselves when they
// wake and leave when they are destroyed.
//
// Its jobs, one part each: the proxy sync (ProxySync), the query tree for rays and boxes
// (QueryTree), trigger contact tracking (ContactTracker) and the Bullet dynamics (DynamicsBridge).
//
// Step (frame phase 2):
//  1. every collider takes the pose and scale of its object, its settings and its switches; bodies
//     pick up colliders added, removed or re-parented; dynamic bodies moved by the game jump there;
//  2. Bullet steps the dynamic bodies by dt (static and kinematic colliders are fixed obstacles);
//  3. dynamic bodies write their pose and velocity back to their objects;
//  4. trigger contacts that began in this step are collected, ordered by collider registration,
//     for the engine to deliver after the step (TakeTriggerBegins).
// A contact needs a trigger on one side and a body (kinematic or dynamic) on at least one side;
// colliders of the same body never touch.
class PhysicsWorld {
public:
    // Reads gravity and the trigger switch for queries from the run state at each step and query.
    explicit PhysicsWorld(const RunState& settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(float dt);
    // The trigger contacts that began in the steps since the last take.
    std::vector<TriggerContact> TakeTriggerBegins();
    // The same into the caller's list, whose storage is kept for the next step's begins.
    void TakeTriggerBegins(std::vector<TriggerContact>& into);
    // The first stage of Step alone (poses, settings and bodies), for queries right after moving things.
    void SyncTransforms();

    // The nearest collider on the ray within maxDistance whose object's layer is in layerMask.
    // `direction` need not be unit length; a zero direction hits nothing. Queries see colliders as
    // they were at the last step (or SyncTransforms); colliders made since are seen as they are at
    // the first query after they were made. A ray that starts inside a collider does not hit that
    // collider, so a sensor inside its own tank does not see the tank.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Physics::kInfinity,
                 uint32_t layerMask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Physics::kInfinity,
                 uint32_t layerMask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    // The same for a ray cast again and again (a sensor's): while nothing the last answer hangs on
    // has changed, `cache` hands it back without a walk of the tree. The answer is always the one
    // the plain cast would give.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, RayCache& cache,
                 float maxDistance = Physics::kInfinity, uint32_t layerMask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // Several such rays at once (a tank's sensors), each with its own cache: every ray's `met`,
    // `distance` and `object` are what its own cached Raycast gives (the hit's distance and
    // object), with the work of proving kept answers shared. A sensor reads no more of a hit.
    struct SensorRay {
        Vector3 origin, direction;
        RayCache* cache;
        bool met;
        float distance;
        ObjectHandle object;
    };
    void Raycast(std::span<SensorRay> rays, float maxDistance = Physics::kInfinity,
                 uint32_t layerMask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // The same for rays cast again and again as one group (a tank's standing sensor): while the
    // same rays come again and no change since comes near any of them, `group` proves all their
    // kept answers at once. The answers are always the ones the call above gives.
    void Raycast(std::span<SensorRay> rays, RayGroupCache& group, float maxDistance = Physics::kInfinity,
                 uint32_t layerMask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // For a caller that knows its rays are the ones it last gave with `group`, to the bit and with
    // the same caches (a standing sensor whose points have not moved): whether the group's kept
    // answers hold, as that call would prove them. Then HeldAnswers gives them, the ones that call
    // would give, and while `group.answers` stays they are the ones handed out when it was left
    // so. Else nothing the answers hang on has changed, and the caller makes that call.
    bool RaycastAgain(RayGroupCache& group, float maxDistance = Physics::kInfinity,
                      uint32_t layerMask = Physics::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // The answers of a group just proven (`met`, `distance`, `object`, in its rays' order).
    static void HeldAnswers(const RayGroupCache& group, std::span<SensorRay> answers);

    // What every query does first: colliders made since the last step are taken in as they are
    // now. A caller that leaves out a query because nothing would read its answer calls this in
    // its place, so the world goes on exactly as if the query had been made.
    void PrepareQuery() const;

    size_t colliderCount() const;
    size_t bodyCount() const;
    // Bodies the dynamics world holds as of the last step: the dynamic ones.
    size_t simulatedBodyCount() const;

    // Called by the components themselves.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

private:
    bool Cast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
              QueryTriggerInteraction triggers, RayCache* cache) const;
    bool HitTriggers(QueryTriggerInteraction triggers) const;
    // Brings the objects of a proven group's hits up to date with the scene's lineage.
    static void RefreshObjects(RayGroupCache& group);

    friend class Rigidbody;
    const RunState* settings_;
    // Set when a registered body is given a force, torque or velocity (or a body comes in, which
    // may have been given one before), cleared by the step that takes them: while clear, no body
    // but the simulated ones has anything waiting.
    bool bodiesGiven_ = false;
    // Declared in dependency order: the sync goes first, taking its proxies out of the others.
    std::unique_ptr<QueryTree> tree_;
    std::unique_ptr<DynamicsBridge> bridge_;
    std::unique_ptr<ContactTracker> contacts_;
    std::unique_ptr<ProxySync> sync_;
};

}  // namespace yf
