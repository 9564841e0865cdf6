#pragma once

// Private to the physics layer: finds the trigger contacts of a step and keeps those that began.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/TriggerContact.h"

namespace yf {

struct ColliderProxy;
class QueryTree;

class ContactTracker {
public:
    // Finds every current trigger contact among the colliders (narrow phase confirmed) and keeps
    // those not current in the previous call, ordered by collider registration.
    void Update(const std::vector<std::unique_ptr<ColliderProxy>>& colliders, QueryTree& tree);
    // The contacts that began since the last take.
    std::vector<TriggerContact> TakeBegun();
    // The same into a list the caller keeps: its storage comes back for the next step's begins,
    // so a run that takes begins every frame allocates nothing for them.
    void TakeBegun(std::vector<TriggerContact>& into);

private:
    struct PairKey {
        uint64_t lo, hi;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Contact {
        PairKey key;
        const ColliderProxy* lo;
        const ColliderProxy* hi;
    };

    // A pair's exact test and the geometry versions it was made on. The test reads nothing but
    // the two geometries (and the Bullet shapes made from them) in a fixed order, so while both
    // versions and the order stay, testing again would give the same answer.
    struct Tested {
        PairKey key;
        uint32_t loVersion, hiVersion;
        bool loFirst;
        bool overlap;
    };
    bool TestedOverlap(const ColliderProxy& first, const ColliderProxy& second);

    // Last step's tests, sorted by key, and this step's, in the order they were made.
    std::vector<Tested> tested_;
    std::vector<Tested> testing_;
    std::vector<PairKey> overlapping_;
    std::vector<PairKey> nowScratch_;
    std::vector<Contact> current_;
    std::vector<TriggerContact> begun_;
};

}  // namespace yf
