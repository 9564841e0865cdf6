#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yf {

class Component;
class GameObject;

// The scene order kept as two lists: every object (roots in order, each followed by its
// descendants depth first) and the components whose class overrides Update, in that order.
// The changes a running game makes most are patched into the lists where they stand: an object
// made at the end of the order, a component added, a subtree removed, a subtree that becomes the
// last root. Any other change, or one made while the lists are out of date, drops them, and the
// next read walks the tree again. A patched list is the list that walk would give.
class SceneOrder {
public:
    // Counts changes of the order, patched or not.
    uint64_t version() const { return version_; }
    const std::vector<GameObject*>& Objects(const std::vector<GameObject*>& roots) const {
        if (built_ != version_) Rebuild(roots);
        return objects_;
    }
    const std::vector<Component*>& Updates(const std::vector<GameObject*>& roots) const {
        if (built_ != version_) Rebuild(roots);
        return updates_;
    }
    // The objects' slot indices and serials in the same order, as `index | serial << 32`: a
    // reader compares two orders with them without visiting the objects.
    const std::vector<uint64_t>& Keys(const std::vector<GameObject*>& roots) const {
        if (built_ != version_) Rebuild(roots);
        return keys_;
    }

    // The tree changed in a way not told below: walk it again at the next read.
    void Changed() { ++version_; }
    // `o` was just made and linked, as the last root or as its parent's last child.
    void ObjectMade(GameObject& o);
    // `c` was just attached to its object, after the components it had.
    void ComponentAdded(Component& c);
    // The subtree of `root` is about to be unlinked and freed.
    void SubtreeRemoving(GameObject& root);
    // The subtree of `root`, once somewhere in the order, was just linked as the last root.
    void SubtreeMovedToEnd(GameObject& root);

private:
    bool Kept() const { return built_ == version_; }
    void Patched() { built_ = ++version_; }
    void Rebuild(const std::vector<GameObject*>& roots) const;
    // The place of `o` in objects_, searched from the end, where recent objects are.
    size_t PlaceOf(const GameObject& o) const;
    // The first update entry at or after objects_ place `place`.
    size_t FirstUpdateAtOrAfter(size_t place) const;

    uint64_t version_ = 1;
    mutable uint64_t built_ = 0;
    mutable std::vector<GameObject*> objects_;
    mutable std::vector<uint64_t> keys_;
    mutable std::vector<Component*> updates_;
    // For each update entry, the place of its object in objects_ (ascending).
    mutable std::vector<uint32_t> updatePlaces_;
};

}  // namespace yf
