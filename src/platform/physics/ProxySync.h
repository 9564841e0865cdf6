#pragma once

// Private to the physics layer: the registered colliders and bodies, and the sync that reads
// their components and objects into the query tree and the dynamics bridge.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector3.h"

namespace yf {

class Collider;
class Rigidbody;
class GameObject;
class PhysicsWorld;
class QueryTree;
class DynamicsBridge;
struct BodyProxy;
struct ColliderProxy;

class ProxySync {
public:
    ProxySync(PhysicsWorld& world, QueryTree& tree, DynamicsBridge& bridge);
    ~ProxySync();
    ProxySync(const ProxySync&) = delete;
    ProxySync& operator=(const ProxySync&) = delete;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    // Every collider takes the pose and scale of its object, its settings and its switches;
    // bodies pick up colliders added, removed or re-parented; dynamic bodies moved by the game
    // jump there.
    void Sync(Vector3 gravity);
    // Colliders registered since the last sync, read before a query.
    void RefreshFresh() {
        if (!fresh_.empty()) RefreshFreshNow();
    }
    // Colliders carried by dynamic bodies follow their objects after a step.
    void RefreshCarried();

    const std::vector<std::unique_ptr<ColliderProxy>>& colliders() const { return colliders_; }
    const std::vector<std::unique_ptr<BodyProxy>>& bodies() const { return bodies_; }
    // The bodies found dynamic by the last sync, in the order of `bodies()`.
    const std::vector<BodyProxy*>& dynamicBodies() const { return dynamic_; }
    size_t colliderCount() const;
    size_t bodyCount() const;
    size_t simulatedBodyCount() const;

private:
    BodyProxy* FindBody(const GameObject& o, bool& active) const;
    bool BodyHolds(const ColliderProxy& p, uint32_t poseVersion) const;
    void Refresh(ColliderProxy& p);
    bool RefreshStanding(ColliderProxy& p);
    void RefreshChanged(ColliderProxy& p);
    void RefreshFreshNow();
    void Compact();
    void MarkDirty(BodyProxy& b);

    PhysicsWorld* world_;
    QueryTree* tree_;
    DynamicsBridge* bridge_;
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    std::vector<BodyProxy*> dynamic_;
    std::vector<ColliderProxy*> carried_;
    std::unordered_map<const GameObject*, BodyProxy*> bodyByObject_;
    uint64_t nextId_ = 1;
    // Counts bodies added and removed, after which every collider looks its body up again.
    uint64_t bodyEpoch_ = 0;
    // Counts the times a body turned dynamic or back and the bridge's turning active, which is
    // all a standing collider's role and obstacle hang on besides its own switch and body.
    uint64_t dynamicsEpoch_ = 1;
    // Registered since the last sync; read before the next query or step, so that settings filled
    // in right after AddComponent count.
    std::vector<ColliderProxy*> fresh_;
    // Set with every body's dirty flag, cleared by the sync that rebuilds them all: while clear,
    // no body is dirty.
    bool anyDirty_ = false;
    bool compactColliders_ = false;
    bool compactBodies_ = false;
};

}  // namespace yf
