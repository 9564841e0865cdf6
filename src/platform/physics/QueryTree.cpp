#include "platform/physics/QueryTree.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/scene/GameObject.h"

namespace yf {

namespace {

// Leaves are fattened so that slowly moving colliders do not reinsert every frame.
constexpr float kLeafMargin = 0.05f;

btDbvtVolume VolumeOf(const Aabb& b) { return btDbvtVolume::FromMM(ToBt(b.min), ToBt(b.max)); }

bool Overlaps(const btDbvtVolume& a, const btDbvtVolume& b) {
    const btVector3 &amin = a.Mins(), &amax = a.Maxs(), &bmin = b.Mins(), &bmax = b.Maxs();
    return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
           amin.z() <= bmax.z() && bmin.z() <= amax.z();
}

// Entry distance of a ray into a node's box, if it lies within [0, limit]. Inlined: the ray cast
// runs it for most of its nodes. `lo` only grows and `hi` only shrinks (a NaN leaves them as they
// are), so once they cross the answer is no, and the remaining axes need not be looked at.
[[gnu::always_inline]] inline bool Slab(const btDbvtVolume& v, const Vector3& o, const Vector3& inv, float limit,
                                        float& enter) {
    const btVector3 &mn = v.Mins(), &mx = v.Maxs();
    float lo = 0, hi = limit;
    float a = (mn.x() - o.x) * inv.x, b = (mx.x() - o.x) * inv.x;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
    if (!(lo <= hi)) return false;
    a = (mn.y() - o.y) * inv.y, b = (mx.y() - o.y) * inv.y;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
    if (!(lo <= hi)) return false;
    a = (mn.z() - o.z) * inv.z, b = (mx.z() - o.z) * inv.z;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
    enter = lo;
    return lo <= hi;
}

}  // namespace

void QueryTree::Update(ColliderProxy& p, bool moved) {
    if (!p.live) {
        Remove(p);
        return;
    }
    btDbvtVolume v = VolumeOf(p.bounds);
    if (!p.leaf) {
        v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
        p.leaf = tree_.insert(v, &p);
        ++inserted_;
    } else if (moved) {
        tree_.update(p.leaf, v, kLeafMargin);
    }
}

void QueryTree::Remove(ColliderProxy& p) {
    if (p.leaf) tree_.remove(p.leaf);
    p.leaf = nullptr;
}

void QueryTree::Optimize() {
    if (inserted_ > 16 && inserted_ * 4 > tree_.m_leaves) {
        tree_.optimizeTopDown();
        inserted_ = 0;
    } else {
        tree_.optimizeIncremental(1);
    }
}

const std::vector<ColliderProxy*>& QueryTree::Query(const Aabb& box) {
    candidates_.clear();
    if (!tree_.m_root) return candidates_;
    btDbvtVolume v = VolumeOf(box);
    nodeStack_.clear();
    nodeStack_.push_back(tree_.m_root);
    while (!nodeStack_.empty()) {
        const btDbvtNode* n = nodeStack_.back();
        nodeStack_.pop_back();
        if (!Overlaps(n->volume, v)) continue;
        if (n->isleaf()) {
            candidates_.push_back(static_cast<ColliderProxy*>(n->data));
        } else {
            nodeStack_.push_back(n->childs[0]);
            nodeStack_.push_back(n->childs[1]);
        }
    }
    return candidates_;
}

bool QueryTree::Raycast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                        RayHit& hit) const {
    if (!tree_.m_root) return false;
    // A zero component becomes tiny, so a ray along a box face counts as touching it.
    auto inverse = [](float d) { return 1.0f / (std::fabs(d) < 1e-30f ? std::copysign(1e-30f, d) : d); };
    Vector3 inv{inverse(dir.x), inverse(dir.y), inverse(dir.z)};

    float best = maxDistance;
    const ColliderProxy* found = nullptr;
    Vector3 foundNormal;
    stack_.clear();
    float enter;
    if (Slab(tree_.m_root->volume, origin, inv, best, enter)) stack_.push_back({tree_.m_root, enter});
    while (!stack_.empty()) {
        StackEntry e = stack_.back();
        stack_.pop_back();
        if (e.t > best) continue;
        const btDbvtNode* n = e.node;
        if (n->isleaf()) {
            const ColliderProxy& p = *static_cast<const ColliderProxy*>(n->data);
            const Collider& c = *p.collider;
            if ((c.isTrigger && !hitTriggers) || !c.enabled()) continue;
            if (!((layerMask >> (p.object->layer() & 31)) & 1u) || !p.object->activeInHierarchy()) continue;
            float t;
            Vector3 normal;
            if (!RayTest(p.geom, origin, dir, best, t, normal)) continue;
            if (found && t == best && p.id > found->id) continue;
            best = t;
            found = &p;
            foundNormal = normal;
            continue;
        }
        float t0 = 0, t1 = 0;
        bool h0 = Slab(n->childs[0]->volume, origin, inv, best, t0);
        bool h1 = Slab(n->childs[1]->volume, origin, inv, best, t1);
        // The nearer child goes on top, so it is searched first and can prune the other.
        if (h0 && h1) {
            if (t0 <= t1) {
                stack_.push_back({n->childs[1], t1});
                stack_.push_back({n->childs[0], t0});
            } else {
                stack_.push_back({n->childs[0], t0});
                stack_.push_back({n->childs[1], t1});
            }
        } else if (h0) {
            stack_.push_back({n->childs[0], t0});
        } else if (h1) {
            stack_.push_back({n->childs[1], t1});
        }
    }
    if (!found) return false;
    hit.proxy = found;
    hit.distance = best;
    hit.normal = foundNormal;
    return true;
}

}  // namespace yf
