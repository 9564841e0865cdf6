#pragma once

// Private to the physics layer: finds the trigger contacts of a step and keeps those that began.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PairTests.h"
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

    // Whether the pair overlaps. The exact test reads nothing but the two geometries (and the
    // Bullet shapes made from them) in a fixed order, so while both geometry versions and the
    // order are those of last step's test, its answer is the one testing again would give.
    // `overlapped`: whether the pair overlapped in the last step, which it did exactly when it
    // was tested then and overlapped.
    // The test is kept in `second`'s room for it when free.
    bool TestedOverlap(ColliderProxy& first, ColliderProxy& second, bool& overlapped);

    PairTests tests_;
    std::vector<Contact> fresh_;  // this step's new contacts, ordered by key once all are found
    std::vector<TriggerContact> begun_;
};

}  // namespace yf
