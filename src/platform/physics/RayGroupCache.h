#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/physics/RayCache.h"
#include "platform/scene/Handle.h"

namespace yf {

// What rays cast together again and again by one caller (a tank's sensor) remember as a whole:
// the rays and their caches, in order, a box around all their reaches and every collider any of
// them met.
// While the same rays come again and no change of the query tree since comes near that box, the
// physics world proves all their kept answers at once instead of ray by ray. Filled and read by
// the physics world only; an empty one just makes the next call cast as usual.
struct RayGroupCache {
    static constexpr size_t kMaxRays = 8;
    static constexpr int kMaxCandidates = static_cast<int>(kMaxRays) * RayCache::kMaxCandidates;

    bool kept = false;
    uint64_t tree = 0;   // the query tree's serial
    uint64_t stamp = 0;  // its change count when the answers were last proven, as each cache's
    // The query the rays were given, bit for bit, and each cache's generation then.
    float maxDistance = 0;
    uint32_t layerMask = 0;
    bool hitTriggers = false;
    size_t rays = 0;
    Vector3 origin[kMaxRays], direction[kMaxRays];
    RayCache* cache[kMaxRays];
    uint32_t generation[kMaxRays];
    // The object each hit reported and the scene's lineage version then: a hit's object (its
    // collider's body's, or its own) is the same while that version stays.
    ObjectHandle object[kMaxRays];
    uint64_t lineage = 0;
    // Moves whenever what the group hands out may change: at every call that casts (keeping the
    // group anew or not) and whenever a hit's object is found to be another. While it stays,
    // every proven call hands out the answers the call that left it gave.
    uint64_t answers = 0;
    Vector3 reachMin, reachMax;
    // The colliders met, each once.
    int candidates = 0;
    RayCache::Candidate candidate[kMaxCandidates];
};

}  // namespace yf
