#include "platform/scene/SceneOrder.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace yf {

namespace {

void AppendTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) AppendTree(t.GetChild(i).gameObject(), out);
}

size_t SubtreeSize(const GameObject& o) {
    size_t n = 1;
    const Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) n += SubtreeSize(t.GetChild(i).gameObject());
    return n;
}

uint64_t KeyOf(const GameObject& o) {
    return static_cast<uint64_t>(o.handle().index) | static_cast<uint64_t>(o.handle().serial) << 32;
}

bool IsInSubtreeOf(const GameObject* o, const GameObject& root) {
    for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o == &root) return true;
    return false;
}

}  // namespace

void SceneOrder::Rebuild(const std::vector<GameObject*>& roots) const {
    objects_.clear();
    updates_.clear();
    updatePlaces_.clear();
    for (GameObject* root : roots) AppendTree(*root, objects_);
    keys_.clear();
    for (const GameObject* o : objects_) keys_.push_back(KeyOf(*o));
    for (size_t i = 0; i < objects_.size(); ++i)
        for (const auto& c : objects_[i]->components())
            if (c->OverridesUpdate()) {
                updates_.push_back(c.get());
                updatePlaces_.push_back(static_cast<uint32_t>(i));
            }
    built_ = version_;
}

size_t SceneOrder::PlaceOf(const GameObject& o) const {
    auto it = std::find(objects_.rbegin(), objects_.rend(), &o);
    return static_cast<size_t>(objects_.rend() - it) - 1;
}

size_t SceneOrder::FirstUpdateAtOrAfter(size_t place) const {
    return static_cast<size_t>(
        std::lower_bound(updatePlaces_.begin(), updatePlaces_.end(), static_cast<uint32_t>(place)) -
        updatePlaces_.begin());
}

void SceneOrder::ObjectMade(GameObject& o) {
    // It lands at the end when it is a root (made last among them) or when the object that ended
    // the order lies in its parent's subtree (then that subtree is the order's tail); a new
    // object has no components yet.
    const Transform* parent = o.transform().parent();
    if (Kept() && (!parent || (!objects_.empty() && IsInSubtreeOf(objects_.back(), parent->gameObject())))) {
        objects_.push_back(&o);
        keys_.push_back(KeyOf(o));
        Patched();
    } else {
        Changed();
    }
}

void SceneOrder::ComponentAdded(Component& c) {
    if (!Kept()) return Changed();
    if (c.OverridesUpdate()) {
        // After every entry of the objects up to and including its own.
        const size_t place = PlaceOf(c.gameObject());
        const size_t at = FirstUpdateAtOrAfter(place + 1);
        updates_.insert(updates_.begin() + static_cast<std::ptrdiff_t>(at), &c);
        updatePlaces_.insert(updatePlaces_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint32_t>(place));
    }
    Patched();
}

void SceneOrder::SubtreeRemoving(GameObject& root) {
    if (!Kept()) return Changed();
    // The subtree is one run of the order, and its update entries one run of theirs.
    const size_t first = PlaceOf(root), count = SubtreeSize(root);
    const size_t from = FirstUpdateAtOrAfter(first), to = FirstUpdateAtOrAfter(first + count);
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(first),
                   objects_.begin() + static_cast<std::ptrdiff_t>(first + count));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                keys_.begin() + static_cast<std::ptrdiff_t>(first + count));
    updates_.erase(updates_.begin() + static_cast<std::ptrdiff_t>(from),
                   updates_.begin() + static_cast<std::ptrdiff_t>(to));
    updatePlaces_.erase(updatePlaces_.begin() + static_cast<std::ptrdiff_t>(from),
                        updatePlaces_.begin() + static_cast<std::ptrdiff_t>(to));
    for (size_t i = from; i < updatePlaces_.size(); ++i) updatePlaces_[i] -= static_cast<uint32_t>(count);
    Patched();
}

void SceneOrder::SubtreeMovedToEnd(GameObject& root) {
    if (!Kept()) return Changed();
    // Its run of the order (and of the update entries) rotates to the end; the places behind it
    // move up by its size, its own move to the end.
    const size_t first = PlaceOf(root), count = SubtreeSize(root), n = objects_.size();
    const size_t from = FirstUpdateAtOrAfter(first), to = FirstUpdateAtOrAfter(first + count);
    std::rotate(objects_.begin() + static_cast<std::ptrdiff_t>(first),
                objects_.begin() + static_cast<std::ptrdiff_t>(first + count), objects_.end());
    std::rotate(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                keys_.begin() + static_cast<std::ptrdiff_t>(first + count), keys_.end());
    std::rotate(updates_.begin() + static_cast<std::ptrdiff_t>(from),
                updates_.begin() + static_cast<std::ptrdiff_t>(to), updates_.end());
    std::rotate(updatePlaces_.begin() + static_cast<std::ptrdiff_t>(from),
                updatePlaces_.begin() + static_cast<std::ptrdiff_t>(to), updatePlaces_.end());
    const size_t moved = to - from, stayed = updatePlaces_.size() - moved;
    for (size_t i = from; i < stayed; ++i) updatePlaces_[i] -= static_cast<uint32_t>(count);
    for (size_t i = stayed; i < updatePlaces_.size(); ++i)
        updatePlaces_[i] += static_cast<uint32_t>(n - count - first);
    Patched();
}

}  // namespace yf
