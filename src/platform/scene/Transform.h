#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace yf {

class GameObject;

// Position, rotation and scale of an object relative to its parent, with the world values derived
// through the parent chain. Part of every GameObject; the hierarchy links live here.
// The world values are cached: a change of a local value or of the parent marks the object and its
// descendants stale, and a read recomputes them from the parent's, by the same arithmetic as a walk
// up the chain would do, so a cached value is the same to the bit.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    ObjectHandle handle() const;

    // The local values as one block, for readers that take them all at once (the state hash).
    struct LocalPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
    };
    const LocalPose& localPose() const { return local_; }

    Vector3 localPosition() const { return local_.position; }
    Quaternion localRotation() const { return local_.rotation; }
    Vector3 localScale() const { return local_.scale; }
    Vector3 localEulerAngles() const { return local_.rotation.eulerAngles(); }
    // A value set to the bits it has changes nothing: the world values stay fresh and the object
    // stays out of the journal (a projector sets a parked tank's target every frame).
    void SetLocalPosition(Vector3 p) {
        if (SameBits(local_.position, p)) return;
        local_.position = p;
        MarkStale();
        NoteChange();
    }
    void SetLocalRotation(Quaternion q) {
        if (SameBits(local_.rotation, q)) return;
        local_.rotation = q;
        MarkStale();
        NoteChange();
    }
    // Both at once, marked stale and journalled once.
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
        if (SameBits(local_.position, p) && SameBits(local_.rotation, q)) return;
        local_.position = p;
        local_.rotation = q;
        MarkStale();
        NoteChange();
    }
    // The same from floats in memory, the position's three then the rotation's four, for a
    // caller that makes many poses at once into a buffer: they are compared and copied from
    // where they lie.
    void SetLocalPositionAndRotation(const float* position, const float* rotation) {
        if (std::memcmp(&local_.position, position, sizeof(Vector3)) == 0 &&
            std::memcmp(&local_.rotation, rotation, sizeof(Quaternion)) == 0)
            return;
        std::memcpy(static_cast<void*>(&local_.position), position, sizeof(Vector3));
        std::memcpy(static_cast<void*>(&local_.rotation), rotation, sizeof(Quaternion));
        MarkStale();
        NoteChange();
    }
    void SetLocalScale(Vector3 s) {
        if (SameBits(local_.scale, s)) return;
        local_.scale = s;
        MarkStale();
        NoteChange();
    }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const {
        Refresh();
        return worldPosition_;
    }
    Quaternion rotation() const {
        Refresh();
        return worldRotation_;
    }
    Vector3 lossyScale() const {
        Refresh();
        return worldScale_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // Counts the times the world values went stale: when it has not moved since a read of
    // position(), rotation() or lossyScale(), the world pose and the parent chain are the same.
    uint32_t poseVersion() const { return poseVersion_; }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    // SetPosition then SetRotation, through the parent's world values once.
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

    Transform* parent() const;
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose.
    // A null parent makes the object a root, placed last among the roots.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void DetachFromParent() { SetParent(nullptr, true); }
    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t i) const;
    // Descendant by a '/'-separated path of names, or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

private:
    friend class GameObject;
    friend class Scene;

    // Bit for bit: a zero's sign or a NaN's payload set anew is a change.
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    // A stale object has only stale descendants, so marking stops at one that is stale already,
    // and at one none of whose children is fresh: the parts nobody reads are not visited again.
    void MarkStale() {
        if (!stale_) MarkFreshStale();
    }
    void MarkFreshStale();
    void Refresh() const {
        if (stale_) Recompute();
    }
    void Recompute() const;
    // InverseTransformPoint on world values already refreshed.
    Vector3 InverseTransformFreshPoint(Vector3 world) const;
    // Puts the object in its scene's change journal (Scene::changedObjects) unless it is there.
    void NoteChange() {
        if (journalIndex_ == kNotInJournal) NoteChangeInScene();
    }
    void NoteChangeInScene();

    // In the order of use: posing an object reads its owner (for the journal), its journal place
    // and its stale flag and writes the local pose, and the state hash reads the journal place
    // and the pose, so those lie together; marking reads the flags with the children.
    GameObject* owner_;
    // The object's place in the scene's change journal, which is kept here, beside the local
    // pose that changes most, for the whole object (pose, active flag, name).
    static constexpr uint32_t kNotInJournal = UINT32_MAX;
    static constexpr uint32_t kLeftTheJournal = UINT32_MAX - 1;  // being removed: never joins again
    uint32_t journalIndex_ = kNotInJournal;
    uint32_t poseVersion_ = 0;
    LocalPose local_;
    mutable bool stale_ = true;
    // Set when a child's world values are made, cleared when marking has made every child stale:
    // a fresh child always has a fresh parent with this set.
    mutable bool freshBelow_ = false;
    std::vector<GameObject*> children_;
    GameObject* parent_ = nullptr;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one();
};

}  // namespace yf
