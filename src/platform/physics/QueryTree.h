#pragma once

// Private to the physics layer: the bounding-volume tree over live colliders that box queries,
// trigger contacts and rays walk.

#include <cstdint>
#include <span>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "platform/math/Vector3.h"
#include "platform/physics/BoxQueryCache.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/RayCache.h"
#include "platform/physics/RayGroupCache.h"

namespace yf {

struct ColliderProxy;

class QueryTree {
public:
    QueryTree();
    QueryTree(const QueryTree&) = delete;
    QueryTree& operator=(const QueryTree&) = delete;

    // Puts a live collider's bounds in the tree (or moves its leaf when `moved`, `travel` being how
    // far its bounds went since the last move); takes a collider that is no longer live out.
    void Update(ColliderProxy& p, bool moved, Vector3 travel = Vector3::zero());
    // What Update does for a live collider that moved while its leaf still holds its bounds (a
    // soldier stepping on inside its stretched leaf): the leaf is noted as it stands. Inline, so
    // that the sync's most frequent move makes no call; false, having done nothing, when the leaf
    // does not hold them and Update must move it.
    bool NoteHeld(const btDbvtNode& leaf, const Aabb& bounds) {
        const btDbvtVolume& v = leaf.volume;
        // btDbvtVolume::Contain against the bounds' volume, which holds the bounds' own floats.
        if (!(v.Mins().x() <= bounds.min.x && v.Mins().y() <= bounds.min.y && v.Mins().z() <= bounds.min.z &&
              v.Maxs().x() >= bounds.max.x && v.Maxs().y() >= bounds.max.y && v.Maxs().z() >= bounds.max.z))
            return false;
        Note(v);
        return true;
    }
    void Remove(ColliderProxy& p);
    // A collider in the tree whose geometry changed while its leaf stayed: rays cast before may
    // now meet it differently.
    void Reshaped(const ColliderProxy& p);
    // Run once per sync: a full rebuild after many insertions (a level load), else a small pass.
    void Optimize();

    // Colliders whose fattened leaves meet the box; valid until the next query.
    const std::vector<ColliderProxy*>& Query(const Aabb& box);
    // The same for a box queried again and again, in `cache`: while the box keeps its bits and
    // no leaf was put in, taken out or moved within it, what the walk found last time is what it
    // would find now (in another order, perhaps), and is handed back without a walk.
    const std::vector<ColliderProxy*>& Query(const Aabb& box, BoxQueryCache& cache);

    struct RayHit {
        const ColliderProxy* proxy = nullptr;
        float distance = 0;
        Vector3 normal;
    };
    // The nearest enabled collider on the ray (unit direction) within maxDistance whose object is
    // active and on a layer in layerMask; ties go to the earlier registered collider.
    bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RayHit& hit) const;
    // The same, handing back the answer kept in `cache` when it still holds, else casting and
    // keeping the new answer there.
    bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers, RayHit& hit,
                 RayCache& cache) const;

    // Several rays cast again and again (a tank's sensors), each with its own cache: every answer
    // is the one its own cached Raycast gives, but kept answers proven at the same change share
    // one look at the changes since.
    struct CachedRay {
        Vector3 origin, dir;
        RayCache* cache;
        RayHit hit;
        bool met;
    };
    // Rays cast together at most; more are taken in turns of this many.
    static constexpr size_t kRaysTogether = 8;
    void Raycast(std::span<CachedRay> rays, float maxDistance, uint32_t layerMask, bool hitTriggers) const;
    // For the rays a group was kept for, given again to the bit with the same query (which the
    // caller compares): whether Raycast(rays) would hand every ray its kept answer while no change
    // since the group was proven comes near any of them; then each cache is stamped as that call
    // stamps it, and its answer is the ray's. Else nothing changes.
    bool GroupHolds(RayGroupCache& group, uint32_t layerMask, bool hitTriggers) const;
    // Takes the answers a Raycast of these rays has just left in their caches into `group` as a
    // whole; not kept when any of them is not.
    void KeepGroup(std::span<const CachedRay> rays, float maxDistance, uint32_t layerMask, bool hitTriggers,
                   RayGroupCache& group) const;

    bool empty() const { return tree_.m_root == nullptr; }

private:
    struct StackEntry {
        const btDbvtNode* node;
        float t;
    };
    bool Cast(Vector3 origin, Vector3 dir, Vector3 inv, float maxDistance, uint32_t layerMask, bool hitTriggers,
              RayHit& hit, RayCache* cache, const ColliderProxy* seed = nullptr) const;
    bool StillHolds(const RayCache& cache, uint32_t layerMask, bool hitTriggers) const;
    // The two halves of StillHolds: no change since the cache's stamp comes near the ray, and the
    // colliders it met pass the filters as they did.
    bool Unchanged(const RayCache& cache) const;
    inline bool FiltersHold(const RayCache& cache, uint32_t layerMask, bool hitTriggers) const;
    // Clears `held[i]` of each ray whose Unchanged fails, looking at each change once for the rays
    // that share the first held ray's stamp.
    void Unchanged(std::span<CachedRay> rays, bool* held) const;
    inline bool Matches(const RayCache& cache, Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask,
                 bool hitTriggers) const;
    inline bool Kept(RayCache& cache, RayHit& hit) const;
    bool Recast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers, RayHit& hit,
                RayCache& cache) const;
    void Note(const btDbvtVolume& where) { changes_[changeCount_++ % kChangesKept] = where; }
    // A change of a leaf's box or of the leaf set, which box queries look at too.
    void NoteLeaf(const btDbvtVolume& where) {
        Note(where);
        leafChanges_[leafChangeCount_++ % kBoxChangesKept] = where;
    }
    void Walk(const Aabb& box, std::vector<ColliderProxy*>& found);

    btDbvt tree_;
    // Leaves inserted since the tree was last rebuilt; a level load inserts many at once, which
    // leaves the tree poor for rays until it is rebuilt.
    int inserted_ = 0;
    // Tells this tree's answers from another's in a ray cache.
    uint64_t serial_;
    // A kept ray answer is proven again against at most this many changes of leaves since it was
    // last proven; past that a fresh cast is cheaper. So only the last this many are kept. A yard
    // with soldiers marching makes 65 to 128 changes in some frames, and a sensor's six fresh
    // casts cost as much as looking at some 800 changes.
    static constexpr uint64_t kChangesKept = 256;
    // A kept box query is walked afresh after more changes than this: a walk is cheap.
    static constexpr uint64_t kBoxChangesKept = 64;
    // The last changes of leaves, as the boxes they touched (before and after a move): change
    // number n, of changeCount_ so far, is changes_[n % kChangesKept].
    btDbvtVolume changes_[kChangesKept];
    uint64_t changeCount_ = 0;
    // The same for the changes of leaves' boxes and of the leaf set alone (not a collider moving
    // or reshaped inside its leaf, which rays see but a walk does not), the last kBoxChangesKept.
    btDbvtVolume leafChanges_[kBoxChangesKept];
    uint64_t leafChangeCount_ = 0;
    // leafChangeCount_ at the last Optimize.
    uint64_t optimizedAt_ = 0;
    // Leaves taken out, after which a proxy remembered by a ray cache may be gone.
    uint64_t removals_ = 0;
    // The changes between two change counts in runs by their place along x, each run with the
    // box around its changes, so that the groups proven at about the same count (every standing
    // sensor of a frame) look at a frame's many moving colliders run by run: a run apart from a
    // group's reach is apart from each of its changes. Made again when the counts move on.
    static constexpr int kMaxRuns = 32;
    static constexpr int kRunLength = 8;  // changes a run holds on average
    // Fewer changes than this are looked at one by one.
    static constexpr uint64_t kRunsFrom = 16;
    struct ChangeRuns {
        bool made = false;
        bool usable = false;  // false when a change's box holds a NaN, which no box bounds
        uint64_t from = 0, to = 0;
        int runs = 0;
        uint16_t begin[kMaxRuns + 1];   // run r's changes are order[begin[r]] to order[begin[r + 1] - 1]
        btDbvtVolume box[kMaxRuns];
        uint16_t order[kChangesKept];  // change numbers less `from`, run by run
    };
    // Runs of the changes since `stamp`, or of most of them (the caller looks at the changes since
    // `stamp` outside [from, to) one by one), or null when they cannot be run.
    const ChangeRuns* RunsSince(uint64_t stamp) const;
    mutable ChangeRuns runs_;
    std::vector<ColliderProxy*> candidates_;
    std::vector<const btDbvtNode*> nodeStack_;
    mutable std::vector<StackEntry> stack_;
};

}  // namespace yf
