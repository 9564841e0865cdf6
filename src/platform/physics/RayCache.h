#pragma once

#include <bit>
#include <cstdint>

#include "platform/math/Vector3.h"

namespace yf {

struct ColliderProxy;

// What a ray cast again and again (a sensor) remembers of its last answer, so that the physics
// world can hand the same answer back without walking its tree while nothing that answer hangs
// on has changed. Filled and read by the physics world only; an empty one (or one from another
// world) just makes the next cast a full one. Copying one is harmless: it proves itself again
// on use.
struct RayCache {
    // Colliders whose leaves the ray passes up to its answer: at most this many are remembered,
    // beyond that the answer is not kept.
    static constexpr int kMaxCandidates = 8;

    struct Candidate {
        const ColliderProxy* proxy;
        bool eligible;  // passed the query's filters (switches, layer, triggers, active) then
    };

    // `direction.normalized()`, made again only when the direction's bits change.
    Vector3 Unit(Vector3 direction) {
        if (!unitMade || !SameBits(direction, given)) {
            given = direction;
            unit = direction.normalized();
            unitMade = true;
        }
        return unit;
    }

    bool unitMade = false;
    Vector3 given, unit;

    bool kept = false;
    // Moves with every fresh cast, the only thing that sets the query and answer below.
    uint32_t generation = 0;
    uint64_t tree = 0;   // the query tree's serial
    uint64_t stamp = 0;  // the tree's change count when the answer was last proven
    uint64_t removals = 0;  // the tree's count of leaves taken out then
    // The query, bit for bit.
    Vector3 origin, direction;
    float maxDistance = 0;
    uint32_t layerMask = 0;
    bool hitTriggers = false;
    // The unit direction's inverse as the tree's walk used it.
    Vector3 inverse;
    // The answer: the collider met (null for none), its distance and normal.
    const ColliderProxy* found = nullptr;
    float distance = 0;
    Vector3 normal;
    // A box around the ray up to the answer, for a quick look at changes far from it.
    Vector3 reachMin, reachMax;
    int candidates = 0;
    Candidate candidate[kMaxCandidates];

private:
    static bool SameBits(Vector3 a, Vector3 b) {
        return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
               std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
               std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
    }
};

}  // namespace yf
