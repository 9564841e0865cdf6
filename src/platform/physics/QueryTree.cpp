#include "platform/physics/QueryTree.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include <xmmintrin.h>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/scene/GameObject.h"

namespace yf {

namespace {

// Leaves are fattened so that slowly moving colliders do not reinsert every frame.
constexpr float kLeafMargin = 0.05f;
// How many steps of its last travel a moving collider's leaf reaches ahead. Further, a leaf is
// put back less often (each time a walk from the root) but is met by more queries and rays that
// then test the collider for nothing: 48 costs least on the levels and in the battles.
constexpr float kLeadSteps = 48;
// A rebuild's largest group of leaves joined bottom-up (see Optimize).
constexpr int kJoinedBottomUp = 16;

std::atomic<uint64_t> gTreeSerials{0};

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(Vector3 a, Vector3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

// The query's filters, read live from the collider and its object at the time of the query.
// Inlined: the walk asks it at every leaf it reaches.
[[gnu::always_inline]] inline bool Eligible(const ColliderProxy& p, uint32_t layerMask,
                                            bool hitTriggers) {
    const Collider& c = *p.collider;
    if ((c.isTrigger && !hitTriggers) || !c.enabled()) return false;
    return ((layerMask >> (p.object->layer() & 31)) & 1u) && p.object->activeInHierarchy();
}

// A zero component becomes tiny, so a ray along a box face counts as touching it.
Vector3 Inverse(Vector3 dir) {
    auto inverse = [](float d) { return 1.0f / (std::fabs(d) < 1e-30f ? std::copysign(1e-30f, d) : d); };
    return {inverse(dir.x), inverse(dir.y), inverse(dir.z)};
}

btDbvtVolume VolumeOf(const Aabb& b) { return btDbvtVolume::FromMM(ToBt(b.min), ToBt(b.max)); }

// Overlaps(a, VolumeOf(box)), the box's corners in `lo` and `hi`: the same comparisons, three lanes
// at once, so that a NaN meets nothing here either.
[[gnu::always_inline]] inline bool Meets(const btDbvtVolume& a, __m128 lo, __m128 hi) {
    const __m128 meets = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(a.Mins().m_floats), hi),
                                    _mm_cmple_ps(lo, _mm_loadu_ps(a.Maxs().m_floats)));
    return (_mm_movemask_ps(meets) & 7) == 7;
}
__m128 Lanes(Vector3 v) { return _mm_setr_ps(v.x, v.y, v.z, 0); }

bool Overlaps(const btDbvtVolume& a, const btDbvtVolume& b) {
    const btVector3 &amin = a.Mins(), &amax = a.Maxs(), &bmin = b.Mins(), &bmax = b.Maxs();
    return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
           amin.z() <= bmax.z() && bmin.z() <= amax.z();
}

// A ray in the form the box test takes: origin and inverse direction, one axis a lane.
struct SlabRay {
    SlabRay() = default;
    SlabRay(Vector3 origin, Vector3 inverse)
        : o(_mm_setr_ps(origin.x, origin.y, origin.z, 0)), inv(_mm_setr_ps(inverse.x, inverse.y, inverse.z, 0)) {}
    __m128 o, inv;
};

// Entry distance of a ray into a node's box, if it lies within [0, limit]. Inlined: the ray cast
// runs it for most of its nodes. Per axis x, y, z in turn, `lo` takes the larger of itself and
// the near plane and `hi` the smaller of itself and the far one (a NaN leaves them as they are);
// the three axes' planes are found at once, lane by lane, with the same roundings.
[[gnu::always_inline]] inline bool Slab(const btDbvtVolume& v, const SlabRay& r, float limit, float& enter) {
    const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v.Mins().m_floats), r.o), r.inv);
    const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v.Maxs().m_floats), r.o), r.inv);
    // std::min(a, b) and std::max(a, b), NaNs included.
    const __m128 nearT = _mm_min_ps(b, a);
    const __m128 farT = _mm_max_ps(b, a);
    // std::max(lo, near) is max_ss(near, lo), std::min(hi, far) is min_ss(far, hi).
    __m128 lo = _mm_max_ss(nearT, _mm_setzero_ps());
    __m128 hi = _mm_min_ss(farT, _mm_set_ss(limit));
    lo = _mm_max_ss(_mm_shuffle_ps(nearT, nearT, 1), lo);
    hi = _mm_min_ss(_mm_shuffle_ps(farT, farT, 1), hi);
    lo = _mm_max_ss(_mm_shuffle_ps(nearT, nearT, 2), lo);
    hi = _mm_min_ss(_mm_shuffle_ps(farT, farT, 2), hi);
    enter = _mm_cvtss_f32(lo);
    return _mm_comile_ss(lo, hi);
}

// Keeps the met leaves entered at or before `best`, in order; returns their count.
int DropBeyond(RayCache& cache, float* enters, int met, float best) {
    int kept = 0;
    for (int i = 0; i < met; ++i) {
        if (!(enters[i] <= best)) continue;
        cache.candidate[kept] = cache.candidate[i];
        enters[kept++] = enters[i];
    }
    return kept;
}

bool Holds(const RayCache& cache, const ColliderProxy* p) {
    for (int i = 0; i < cache.candidates; ++i)
        if (cache.candidate[i].proxy == p) return true;
    return false;
}

// The box around the ray from its origin up to the answer (or to maxDistance), widened far past
// anything the entry test's roundings can reach: a box apart from it on some axis fails the
// entry test. An axis along which the ray does not move is widened by the fixed part alone; the
// entry test lets a box off the ray there only by its distance times 1e-30.
void Reach(RayCache& cache) {
    const float limit = cache.found ? cache.distance : cache.maxDistance;
    const bool bounded = std::isfinite(limit);
    auto axis = [&](float o, float d, float& lo, float& hi) {
        const float slack = 1e-3f + 1e-5f * (std::fabs(o) + (bounded ? limit : 0.0f));
        if (bounded) {
            const float end = o + d * limit;
            lo = std::min(o, end) - slack;
            hi = std::max(o, end) + slack;
        } else {
            lo = d < 0 ? -Physics::kInfinity : o - slack;
            hi = d > 0 ? Physics::kInfinity : o + slack;
        }
    };
    axis(cache.origin.x, cache.direction.x, cache.reachMin.x, cache.reachMax.x);
    axis(cache.origin.y, cache.direction.y, cache.reachMin.y, cache.reachMax.y);
    axis(cache.origin.z, cache.direction.z, cache.reachMin.z, cache.reachMax.z);
}

}  // namespace

QueryTree::QueryTree() : serial_(++gTreeSerials) {}

void QueryTree::Update(ColliderProxy& p, bool moved, Vector3 travel) {
    if (!p.live) {
        Remove(p);
        return;
    }
    btDbvtVolume v = VolumeOf(p.bounds);
    if (!p.leaf) {
        v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
        p.leaf = tree_.insert(v, &p);
        ++inserted_;
        NoteLeaf(p.leaf->volume);
    } else if (moved) {
        const btDbvtVolume before = p.leaf->volume;
        // Bullet leaves a leaf that holds the new bounds as it is; told here without the call.
        if (before.Contain(v)) {
            Note(before);
            return;
        }
        // A leaf that must move is stretched ahead along the collider's last travel, so that a
        // collider moving on at that pace stays inside it for some steps instead of leaving it at
        // nearly every step (each time a walk from the root to put it back). One that jumped clear
        // of its leaf gets a plain one, so a teleport does not stretch it far. Leaves only bound
        // what the walks then test exactly, so their size moves costs, never an answer.
        if (Overlaps(before, v)) {
            tree_.update(p.leaf, v, ToBt(travel) * kLeadSteps, kLeafMargin);
        } else {
            tree_.update(p.leaf, v, kLeafMargin);
        }
        btDbvtVolume both;
        Merge(before, p.leaf->volume, both);
        NoteLeaf(both);
    }
}

void QueryTree::Remove(ColliderProxy& p) {
    if (p.leaf) {
        NoteLeaf(p.leaf->volume);
        tree_.remove(p.leaf);
        ++removals_;
    }
    p.leaf = nullptr;
}

void QueryTree::Reshaped(const ColliderProxy& p) {
    if (p.leaf) Note(p.leaf->volume);
}

void QueryTree::Optimize() {
    if (inserted_ > 16 && inserted_ * 4 > tree_.m_leaves) {
        // Split top-down down to groups of 16, which are joined bottom-up. Bullet's default groups
        // of 128 cost time cubic in the group (a 100-tank level's rebuild, 28 M instructions) and
        // make rays no cheaper. The tree's shape moves costs only: no query's answer hangs on it.
        tree_.optimizeTopDown(kJoinedBottomUp);
        inserted_ = 0;
    } else if (leafChangeCount_ != optimizedAt_) {
        // A pass puts one leaf back where it fits best as the leaves are now; while none has
        // moved, come or gone since the last pass the tree is left as it stands (its shape moves
        // costs only).
        tree_.optimizeIncremental(1);
    }
    optimizedAt_ = leafChangeCount_;
}

const std::vector<ColliderProxy*>& QueryTree::Query(const Aabb& box) {
    Walk(box, candidates_);
    return candidates_;
}

const std::vector<ColliderProxy*>& QueryTree::Query(const Aabb& box, BoxQueryCache& cache) {
    // The walk's answer hangs on the leaves' boxes alone. Every change of the leaf set or of a
    // leaf's box is noted as a box holding the leaf's boxes before and after, so a leaf whose box
    // came to meet the query's, or stopped meeting it, left a note that meets it. Rebuilds and
    // passes of the optimizer move no leaf's box, nor does a collider moving inside its leaf.
    if (cache.made && leafChangeCount_ - cache.stamp <= kBoxChangesKept && SameBits(cache.box.min, box.min) &&
        SameBits(cache.box.max, box.max)) {
        const __m128 lo = Lanes(box.min), hi = Lanes(box.max);
        bool touched = false;
        for (uint64_t n = cache.stamp; n < leafChangeCount_ && !touched; ++n)
            touched = Meets(leafChanges_[n % kBoxChangesKept], lo, hi);
        if (!touched) {
            cache.stamp = leafChangeCount_;
            return cache.found;
        }
    }
    Walk(box, cache.found);
    cache.made = true;
    cache.box = box;
    cache.stamp = leafChangeCount_;
    return cache.found;
}

void QueryTree::Walk(const Aabb& box, std::vector<ColliderProxy*>& found) {
    found.clear();
    if (!tree_.m_root) return;
    const __m128 lo = Lanes(box.min), hi = Lanes(box.max);
    nodeStack_.clear();
    nodeStack_.push_back(tree_.m_root);
    while (!nodeStack_.empty()) {
        const btDbvtNode* n = nodeStack_.back();
        nodeStack_.pop_back();
        if (!Meets(n->volume, lo, hi)) continue;
        if (n->isleaf()) {
            found.push_back(static_cast<ColliderProxy*>(n->data));
        } else {
            nodeStack_.push_back(n->childs[0]);
            nodeStack_.push_back(n->childs[1]);
        }
    }
}

bool QueryTree::Raycast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                        RayHit& hit) const {
    if (!tree_.m_root) return false;
    return Cast(origin, dir, Inverse(dir), maxDistance, layerMask, hitTriggers, hit, nullptr);
}

bool QueryTree::Raycast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                        RayHit& hit, RayCache& cache) const {
    if (!tree_.m_root) {
        cache.kept = false;
        return false;
    }
    if (Matches(cache, origin, dir, maxDistance, layerMask, hitTriggers) && StillHolds(cache, layerMask, hitTriggers))
        return Kept(cache, hit);
    return Recast(origin, dir, maxDistance, layerMask, hitTriggers, hit, cache);
}

void QueryTree::Raycast(std::span<CachedRay> rays, float maxDistance, uint32_t layerMask, bool hitTriggers) const {
    constexpr size_t kChunk = kRaysTogether;
    for (size_t first = 0; first < rays.size(); first += kChunk) {
        const std::span<CachedRay> chunk = rays.subspan(first, std::min(kChunk, rays.size() - first));
        if (!tree_.m_root) {
            for (CachedRay& r : chunk) {
                r.cache->kept = false;
                r.met = false;
            }
            continue;
        }
        bool held[kChunk];
        for (size_t i = 0; i < chunk.size(); ++i)
            held[i] = Matches(*chunk[i].cache, chunk[i].origin, chunk[i].dir, maxDistance, layerMask, hitTriggers);
        Unchanged(chunk, held);
        // Nothing below changes what another ray's proof reads: a cast writes its own cache only.
        for (size_t i = 0; i < chunk.size(); ++i) {
            CachedRay& r = chunk[i];
            r.met = held[i] && FiltersHold(*r.cache, layerMask, hitTriggers)
                        ? Kept(*r.cache, r.hit)
                        : Recast(r.origin, r.dir, maxDistance, layerMask, hitTriggers, r.hit, *r.cache);
        }
    }
}

bool QueryTree::Matches(const RayCache& cache, Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask,
                        bool hitTriggers) const {
    return cache.kept && cache.tree == serial_ && SameBits(cache.origin, origin) && SameBits(cache.direction, dir) &&
           SameBits(cache.maxDistance, maxDistance) && cache.layerMask == layerMask &&
           cache.hitTriggers == hitTriggers;
}

bool QueryTree::Kept(RayCache& cache, RayHit& hit) const {
    cache.stamp = changeCount_;
    if (!cache.found) return false;
    hit.proxy = cache.found;
    hit.distance = cache.distance;
    hit.normal = cache.normal;
    return true;
}

bool QueryTree::Recast(Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask, bool hitTriggers,
                       RayHit& hit, RayCache& cache) const {
    // The collider met last time, while none has left the tree since (so it is still there to
    // read), is likely met again: trying it first lets the walk prune from the start.
    const ColliderProxy* seed = cache.tree == serial_ && cache.removals == removals_ ? cache.found : nullptr;
    // A sensor's direction mostly keeps its bits while its origin moves; the inverse is made from
    // the direction's bits alone (once a cast has made it at all).
    if (cache.tree == 0 || !SameBits(cache.direction, dir)) cache.inverse = Inverse(dir);
    ++cache.generation;
    cache.tree = serial_;
    cache.removals = removals_;
    cache.stamp = changeCount_;
    cache.origin = origin;
    cache.direction = dir;
    cache.maxDistance = maxDistance;
    cache.layerMask = layerMask;
    cache.hitTriggers = hitTriggers;
    return Cast(origin, dir, cache.inverse, maxDistance, layerMask, hitTriggers, hit, &cache, seed);
}

// The kept answer is what a cast now would give when: no collider it met on the way (the one hit
// and every other whose leaf the ray entered up to the answer's distance) has changed its leaf,
// geometry or presence, nor now passes or fails the filters differently; and no collider whose
// leaf changed since comes within that distance by the walk's own entry test. A change is noted
// with its leaf's box before and after, so a collider met that moved away or went is caught by
// its old box, which the ray entered; a collider outside those lies where the walk prunes it,
// and its filters are never read.
bool QueryTree::StillHolds(const RayCache& cache, uint32_t layerMask, bool hitTriggers) const {
    return Unchanged(cache) && FiltersHold(cache, layerMask, hitTriggers);
}

namespace {
// A change apart from a ray's reach on some axis: the entry test fails on it too.
[[gnu::always_inline]] inline bool Apart(const btDbvtVolume& v, __m128 reachMin, __m128 reachMax) {
    const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(v.Maxs().m_floats), reachMin),
                                   _mm_cmpgt_ps(_mm_loadu_ps(v.Mins().m_floats), reachMax));
    return _mm_movemask_ps(apart) & 7;
}
__m128 Load(Vector3 v) { return _mm_setr_ps(v.x, v.y, v.z, 0); }

// A kept answer's reach and ray in the form the tests below take, made once for many changes.
struct Probe {
    Probe() = default;
    explicit Probe(const RayCache& c)
        : reachMin(Load(c.reachMin)), reachMax(Load(c.reachMax)), ray(c.origin, c.inverse),
          limit(c.found ? c.distance : c.maxDistance) {}
    __m128 reachMin, reachMax;
    SlabRay ray;
    float limit;
};

// The same test as Touches.
[[gnu::always_inline]] inline bool Touches(const Probe& p, const btDbvtVolume& v) {
    if (Apart(v, p.reachMin, p.reachMax)) return false;
    float enter;
    return Slab(v, p.ray, p.limit, enter);
}

// A change comes within a kept answer's distance by the walk's own entry test.
[[gnu::always_inline]] inline bool Touches(const RayCache& c, const btDbvtVolume& v) {
    if (Apart(v, Load(c.reachMin), Load(c.reachMax))) return false;
    float enter;
    return Slab(v, SlabRay(c.origin, c.inverse), c.found ? c.distance : c.maxDistance, enter);
}
}  // namespace

bool QueryTree::Unchanged(const RayCache& cache) const {
    if (changeCount_ - cache.stamp > kChangesKept) return false;
    for (uint64_t i = cache.stamp; i < changeCount_; ++i)
        if (Touches(cache, changes_[i % kChangesKept])) return false;
    return true;
}

void QueryTree::Unchanged(std::span<CachedRay> rays, bool* held) const {
    size_t lead = 0;
    while (lead < rays.size() && !held[lead]) ++lead;
    if (lead == rays.size()) return;
    const uint64_t stamp = rays[lead].cache->stamp;
    // The rays proven at the lead's stamp look at the changes together, first against a box
    // around all their reaches: a change apart from it is apart from each. The others alone.
    bool shared[kRaysTogether] = {};
    __m128 unionMin = Load(rays[lead].cache->reachMin), unionMax = Load(rays[lead].cache->reachMax);
    for (size_t i = lead; i < rays.size(); ++i) {
        if (!held[i]) continue;
        const RayCache& c = *rays[i].cache;
        if (c.stamp != stamp) {
            held[i] = Unchanged(c);
            continue;
        }
        shared[i] = true;
        unionMin = _mm_min_ps(unionMin, Load(c.reachMin));
        unionMax = _mm_max_ps(unionMax, Load(c.reachMax));
    }
    if (changeCount_ - stamp > kChangesKept) {
        for (size_t i = lead; i < rays.size(); ++i)
            if (shared[i]) held[i] = false;
        return;
    }
    for (uint64_t n = stamp; n < changeCount_; ++n) {
        const btDbvtVolume& v = changes_[n % kChangesKept];
        if (Apart(v, unionMin, unionMax)) continue;
        for (size_t i = lead; i < rays.size(); ++i)
            if (shared[i] && held[i] && Touches(*rays[i].cache, v)) held[i] = false;
    }
}

// The group's proof is the batch's for rays that all share one stamp: each ray's cache still
// holds the query it matched when the group was kept (not cast afresh since, and its rays, which
// the caller compares, the same), every change since the stamp is apart from the box around all
// their reaches or, failing that, from each ray by its own test, and the colliders met, each once
// (one collider met by two rays was proven for both at the same change, so with the same
// filters), still pass the filters as they did.
bool QueryTree::GroupHolds(RayGroupCache& group, uint32_t layerMask, bool hitTriggers) const {
    if (!group.kept || group.tree != serial_ || empty()) return false;
    if (changeCount_ - group.stamp > kChangesKept) return false;
    for (size_t i = 0; i < group.rays; ++i) {
        const RayCache& c = *group.cache[i];
        if (!c.kept || c.generation != group.generation[i] || c.stamp != group.stamp) return false;
    }
    const __m128 reachMin = Load(group.reachMin), reachMax = Load(group.reachMax);
    auto touched = [&](const btDbvtVolume& v) {
        if (Apart(v, reachMin, reachMax)) return false;
        for (size_t i = 0; i < group.rays; ++i)
            if (Touches(*group.cache[i], v)) return true;
        return false;
    };
    const uint64_t since = group.stamp;
    if (const ChangeRuns* runs = changeCount_ - since >= kRunsFrom ? RunsSince(since) : nullptr) {
        // The same changes as below, in another order, which whether any touches does not hang
        // on: the runs' own since the stamp (older ones are passed over unread, their runs' boxes
        // still bounding the rest), then those before and after the runs one by one.
        // Many changes may come near: each ray's probe is made once, when the first does.
        Probe probes[RayGroupCache::kMaxRays];
        bool probed = false;
        for (int r = 0; r < runs->runs; ++r) {
            if (Apart(runs->box[r], reachMin, reachMax)) continue;
            for (int j = runs->begin[r]; j < runs->begin[r + 1]; ++j) {
                const uint64_t n = runs->from + runs->order[j];
                if (n < since) continue;
                const btDbvtVolume& v = changes_[n % kChangesKept];
                if (Apart(v, reachMin, reachMax)) continue;
                if (!probed) {
                    for (size_t i = 0; i < group.rays; ++i) probes[i] = Probe(*group.cache[i]);
                    probed = true;
                }
                for (size_t i = 0; i < group.rays; ++i)
                    if (Touches(probes[i], v)) return false;
            }
        }
        for (uint64_t n = since; n < runs->from; ++n)
            if (touched(changes_[n % kChangesKept])) return false;
        for (uint64_t n = std::max(since, runs->to); n < changeCount_; ++n)
            if (touched(changes_[n % kChangesKept])) return false;
    } else {
        for (uint64_t n = since; n < changeCount_; ++n)
            if (touched(changes_[n % kChangesKept])) return false;
    }
    for (int k = 0; k < group.candidates; ++k) {
        const RayCache::Candidate& c = group.candidate[k];
        if (Eligible(*c.proxy, layerMask, hitTriggers) != c.eligible) return false;
    }
    group.stamp = changeCount_;
    for (size_t i = 0; i < group.rays; ++i) group.cache[i]->stamp = changeCount_;
    return true;
}

const QueryTree::ChangeRuns* QueryTree::RunsSince(uint64_t stamp) const {
    ChangeRuns& runs = runs_;
    // Runs made a little after the stamp or a little before this count serve it: the changes
    // left out of them are few.
    if (runs.made && runs.to <= changeCount_ && changeCount_ - runs.to < kRunsFrom &&
        (runs.from <= stamp || runs.from - stamp < kRunsFrom))
        return runs.usable ? &runs : nullptr;
    runs.made = true;
    runs.usable = false;
    runs.from = stamp;
    runs.to = changeCount_;
    const int count = static_cast<int>(changeCount_ - stamp);
    const int made = std::min(kMaxRuns, (count + kRunLength - 1) / kRunLength);
    // Each change goes to the run of its box's lower x, the span of them cut in equal parts; any
    // split is sound, this one keeps the runs' boxes small. A NaN anywhere, which no box bounds,
    // leaves the changes to be looked at one by one.
    float lowX[kChangesKept];
    float least = 0, most = 0;
    for (int j = 0; j < count; ++j) {
        const btDbvtVolume& v = changes_[(stamp + static_cast<uint64_t>(j)) % kChangesKept];
        const __m128 lo = _mm_loadu_ps(v.Mins().m_floats), hi = _mm_loadu_ps(v.Maxs().m_floats);
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(lo, lo), _mm_cmpunord_ps(hi, hi))) & 7) return nullptr;
        lowX[j] = v.Mins().x();
        least = j == 0 ? lowX[j] : std::min(least, lowX[j]);
        most = j == 0 ? lowX[j] : std::max(most, lowX[j]);
    }
    const float scale = static_cast<float>(made) / (most - least);
    uint8_t runOf[kChangesKept];
    uint16_t size[kMaxRuns + 1] = {};
    for (int j = 0; j < count; ++j) {
        float at = (lowX[j] - least) * scale;
        // Also what a zero or infinite span, or an infinite x, gives.
        if (!(at >= 0)) at = 0;
        if (!(at < static_cast<float>(made))) at = static_cast<float>(made - 1);
        runOf[j] = static_cast<uint8_t>(at);
        ++size[runOf[j]];
    }
    runs.begin[0] = 0;
    for (int r = 0; r < made; ++r) runs.begin[r + 1] = static_cast<uint16_t>(runs.begin[r] + size[r]);
    uint16_t next[kMaxRuns];
    std::copy(runs.begin, runs.begin + made, next);
    for (int j = 0; j < count; ++j) runs.order[next[runOf[j]]++] = static_cast<uint16_t>(j);
    runs.runs = 0;
    for (int r = 0; r < made; ++r) {
        if (runs.begin[r] == runs.begin[r + 1]) continue;
        // Runs left empty are dropped, the others moved down over them.
        const int at = runs.runs++;
        const uint16_t first = runs.begin[r], last = runs.begin[r + 1];
        const btDbvtVolume& v0 = changes_[(stamp + runs.order[first]) % kChangesKept];
        __m128 lo = _mm_loadu_ps(v0.Mins().m_floats), hi = _mm_loadu_ps(v0.Maxs().m_floats);
        for (int j = first + 1; j < last; ++j) {
            const btDbvtVolume& v = changes_[(stamp + runs.order[j]) % kChangesKept];
            lo = _mm_min_ps(lo, _mm_loadu_ps(v.Mins().m_floats));
            hi = _mm_max_ps(hi, _mm_loadu_ps(v.Maxs().m_floats));
        }
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, lo);
        _mm_store_ps(h, hi);
        runs.box[at] = btDbvtVolume::FromMM(btVector3(l[0], l[1], l[2]), btVector3(h[0], h[1], h[2]));
        runs.begin[at] = first;
        runs.begin[at + 1] = last;
    }
    runs.usable = true;
    return &runs;
}

void QueryTree::KeepGroup(std::span<const CachedRay> rays, float maxDistance, uint32_t layerMask, bool hitTriggers,
                          RayGroupCache& group) const {
    group.kept = false;
    if (rays.empty() || rays.size() > RayGroupCache::kMaxRays) return;
    __m128 reachMin = Load(rays[0].cache->reachMin), reachMax = Load(rays[0].cache->reachMax);
    int n = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const RayCache& c = *rays[i].cache;
        // Kept and proven or cast for this very query at this change.
        if (c.stamp != changeCount_ || !Matches(c, rays[i].origin, rays[i].dir, maxDistance, layerMask, hitTriggers))
            return;
        group.cache[i] = rays[i].cache;
        group.generation[i] = c.generation;
        reachMin = _mm_min_ps(reachMin, Load(c.reachMin));
        reachMax = _mm_max_ps(reachMax, Load(c.reachMax));
        for (int k = 0; k < c.candidates; ++k) {
            int j = 0;
            while (j < n && group.candidate[j].proxy != c.candidate[k].proxy) ++j;
            if (j == n) {
                group.candidate[n++] = c.candidate[k];
            } else if (group.candidate[j].eligible != c.candidate[k].eligible) {
                return;
            }
        }
    }
    alignas(16) float lo[4], hi[4];
    _mm_store_ps(lo, reachMin);
    _mm_store_ps(hi, reachMax);
    group.reachMin = {lo[0], lo[1], lo[2]};
    group.reachMax = {hi[0], hi[1], hi[2]};
    group.candidates = n;
    group.rays = rays.size();
    group.tree = serial_;
    group.stamp = changeCount_;
    group.kept = true;
}

bool QueryTree::FiltersHold(const RayCache& cache, uint32_t layerMask, bool hitTriggers) const {
    for (int k = 0; k < cache.candidates; ++k) {
        const RayCache::Candidate& c = cache.candidate[k];
        if (Eligible(*c.proxy, layerMask, hitTriggers) != c.eligible) return false;
    }
    return true;
}

bool QueryTree::Cast(Vector3 origin, Vector3 dir, Vector3 inv, float maxDistance, uint32_t layerMask,
                     bool hitTriggers, RayHit& hit, RayCache* cache, const ColliderProxy* seed) const {
    const SlabRay ray(origin, inv);
    float best = maxDistance;
    // Leaves met with their entry distances; those entered beyond the final answer are dropped.
    float enters[RayCache::kMaxCandidates];
    int met = 0;
    bool overflow = false;
    const ColliderProxy* found = nullptr;
    Vector3 foundNormal;
    // A seed counts as the walk's first leaf when the walk would reach its leaf at that distance;
    // the nearest collider (ties to the earlier registered) is the same whatever order the walk
    // meets them in, and the leaves entered up to it are all still walked: the walk then starts
    // at the seed's leaf and climbs, searching each ancestor's other child in turn, which holds
    // every other leaf once and skips the tests of the seed's own ancestors.
    const ColliderProxy* tried = nullptr;
    float triedT = 0, triedEnter = 0;
    Vector3 triedNormal;
    if (seed && seed->leaf && Eligible(*seed, layerMask, hitTriggers)) {
        if (RayTest(seed->geom, origin, dir, best, triedT, triedNormal) &&
            Slab(seed->leaf->volume, ray, triedT, triedEnter)) {
            best = triedT;
            found = tried = seed;
            foundNormal = triedNormal;
        }
    }
    // The walk's stack holds at most one entry a level and one more (it is emptied before each
    // climb), so the storage is made big enough once and the top kept in a local.
    const size_t need = static_cast<size_t>(tree_.m_leaves) + 2;
    if (stack_.size() < need) stack_.resize(std::max(need, 2 * stack_.size()));
    StackEntry* const stack = stack_.data();
    size_t top = 0;
    const btDbvtNode* climb = nullptr;
    float enter;
    if (tried) {
        climb = tried->leaf;
        stack[top++] = {climb, triedEnter};
    } else if (Slab(tree_.m_root->volume, ray, best, enter)) {
        stack[top++] = {tree_.m_root, enter};
    }
    for (;;) {
        if (top == 0) {
            // The subtree in hand is searched: on to the next ancestor's other child, if climbing.
            if (!climb || !climb->parent) break;
            const btDbvtNode* parent = climb->parent;
            const btDbvtNode* other = parent->childs[0] == climb ? parent->childs[1] : parent->childs[0];
            climb = parent;
            if (Slab(other->volume, ray, best, enter)) stack[top++] = {other, enter};
            continue;
        }
        const StackEntry e = stack[--top];
        if (e.t > best) continue;
        const btDbvtNode* n = e.node;
        if (n->isleaf()) {
            const ColliderProxy& p = *static_cast<const ColliderProxy*>(n->data);
            const bool eligible = Eligible(p, layerMask, hitTriggers);
            if (cache && !overflow) {
                if (met == RayCache::kMaxCandidates) met = DropBeyond(*cache, enters, met, best);
                if (met == RayCache::kMaxCandidates) {
                    overflow = true;
                } else {
                    cache->candidate[met] = {&p, eligible};
                    enters[met++] = e.t;
                }
            }
            if (!eligible) continue;
            float t;
            Vector3 normal;
            if (&p == tried) {
                // Tested first: a test within a smaller distance gives the same entry, or none.
                if (triedT > best) continue;
                t = triedT;
                normal = triedNormal;
            } else if (!RayTest(p.geom, origin, dir, best, t, normal)) {
                continue;
            }
            if (found && t == best && p.id > found->id) continue;
            best = t;
            found = &p;
            foundNormal = normal;
            continue;
        }
        float t0 = 0, t1 = 0;
        bool h0 = Slab(n->childs[0]->volume, ray, best, t0);
        bool h1 = Slab(n->childs[1]->volume, ray, best, t1);
        // The nearer child goes on top, so it is searched first and can prune the other.
        if (h0 && h1) {
            if (t0 <= t1) {
                stack[top++] = {n->childs[1], t1};
                stack[top++] = {n->childs[0], t0};
            } else {
                stack[top++] = {n->childs[0], t0};
                stack[top++] = {n->childs[1], t1};
            }
        } else if (h0) {
            stack[top++] = {n->childs[0], t0};
        } else if (h1) {
            stack[top++] = {n->childs[1], t1};
        }
    }
    if (cache) {
        cache->found = found;
        cache->distance = best;
        cache->normal = foundNormal;
        cache->candidates = DropBeyond(*cache, enters, met, best);
        // The collider hit is entered no later than its own distance unless roundings say
        // otherwise; then its old box could miss the ray, and the answer is not kept.
        cache->kept = !overflow && (!found || Holds(*cache, found));
        if (cache->kept) Reach(*cache);
    }
    if (!found) return false;
    hit.proxy = found;
    hit.distance = best;
    hit.normal = foundNormal;
    return true;
}

}  // namespace yf
