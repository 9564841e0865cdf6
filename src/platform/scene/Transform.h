#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace yf {

class GameObject;

// Position, rotation and scale of an object relative to its parent, with the world values derived
// through the parent chain. Part of every GameObject; the hierarchy links live here.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    ObjectHandle handle() const;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q) { SetPosition(p); SetRotation(q); }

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

    GameObject* owner_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
};

}  // namespace yf
