#pragma once

// Private to the physics layer: the bounding-volume tree over live colliders that box queries,
// trigger contacts and rays walk.

#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "platform/math/Vector3.h"
#include "platform/physics/ColliderGeometry.h"

namespace yf {

struct ColliderProxy;

class QueryTree {
public:
    QueryTree() = default;
    QueryTree(const QueryTree&) = delete;
    QueryTree& operator=(const QueryTree&) = delete;

    // Puts a live collider's bounds in the tree (or moves its leaf when `moved`); takes a collider
    // that is no longer live out.
    void Update(ColliderProxy& p, bool moved);
    void Remove(ColliderProxy& p);
    // Run once per sync: a full rebuild after many insertions (a level load), else a small pass.
    void Optimize();

    // Colliders whose fattened leaves meet the box; valid until the next query.
    const std::vector<ColliderProxy*>& Query(const Aabb& box);

    struct RayHit {
        const ColliderProxy* proxy = nullptr;
        float distance = 0;
        Vector3 normal;
    };
    // The nearest enabled collider on the ray (unit direction) within maxDistance whose object is
    // active and on a layer in layerMask; ties go to the earlier registered collider.
    bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RayHit& hit) const;

    bool empty() const { return tree_.m_root == nullptr; }

private:
    struct StackEntry {
        const btDbvtNode* node;
        float t;
    };

    btDbvt tree_;
    // Leaves inserted since the tree was last rebuilt; a level load inserts many at once, which
    // leaves the tree poor for rays until it is rebuilt.
    int inserted_ = 0;
    std::vector<ColliderProxy*> candidates_;
    std::vector<const btDbvtNode*> nodeStack_;
    mutable std::vector<StackEntry> stack_;
};

}  // namespace yf
