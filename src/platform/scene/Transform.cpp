#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

ObjectHandle Transform::handle() const { return owner_->handle(); }

void Transform::MarkFreshStale() {
    stale_ = true;
    ++poseVersion_;
    if (!freshBelow_) return;
    freshBelow_ = false;
    for (GameObject* c : children_) c->transform_.MarkStale();
}

void Transform::NoteChangeInScene() { owner_->scene().NoteChange(*owner_); }

void Transform::Recompute() const {
    if (!parent_) {
        worldPosition_ = local_.position;
        worldRotation_ = local_.rotation;
        worldScale_ = local_.scale;
    } else {
        // The parent's world values once refreshed, then TransformPoint's arithmetic on them.
        const Transform& p = parent_->transform_;
        p.Refresh();
        worldPosition_ = p.worldPosition_ + p.worldRotation_ * Vector3::Scale(p.worldScale_, local_.position);
        worldRotation_ = p.worldRotation_ * local_.rotation;
        worldScale_ = Vector3::Scale(p.worldScale_, local_.scale);
        p.freshBelow_ = true;
    }
    stale_ = false;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Refresh();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Refresh();
    Vector3 d = Quaternion::Inverse(worldRotation_) * (world - worldPosition_);
    Vector3 s = worldScale_;
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->transform_.InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->transform_.rotation()) * q : q);
}

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

Transform& Transform::GetChild(size_t i) const { return children_.at(i)->transform_; }

bool Transform::IsChildOf(const Transform& other) const {
    for (const GameObject* o = owner_; o; o = o->transform_.parent_)
        if (o == other.owner_) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    if (parent && parent->owner_ == parent_) return;
    if (!parent && !parent_) return;
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Scene& scene = owner_->scene();
    scene.UnlinkFromParent(*owner_);
    if (parent) {
        parent_ = parent->owner_;
        parent->children_.push_back(owner_);
        scene.order_.Changed();
    } else {
        scene.roots_.push_back(owner_);
        scene.order_.SubtreeMovedToEnd(*owner_);
    }
    ++scene.activations_;
    MarkStale();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        if (parent_) {
            Vector3 ps = parent_->transform_.lossyScale();
            SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z});
        } else {
            SetLocalScale(ws);
        }
    }
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name() == part) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

}  // namespace yf
