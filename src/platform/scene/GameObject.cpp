#include "platform/scene/GameObject.h"

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"

namespace yf {

GameObject::GameObject(Scene& scene, ObjectHandle handle, std::string name)
    : name_(std::move(name)), handle_(handle), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    // The answer depends only on the active flags up the parent chain, and the scene counts every
    // change of a flag or of a parent, so an answer given at the current count still holds. The
    // parent's own kept answer serves its children.
    return activeInHierarchy(scene_->activations_);
}

bool GameObject::AnswerActiveInHierarchy() const {
    const GameObject* parent = transform_.parent_;
    activeInHierarchy_ = active_ && (!parent || parent->activeInHierarchy());
    activeAnsweredAt_ = scene_->activations_;
    return activeInHierarchy_;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    transform_.NoteChange();
    ++scene_->activations_;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    c.slot_ = static_cast<uint32_t>(components_.size());
    components_.push_back(std::move(component));
    scene_->order_.ComponentAdded(c);
    ++scene_->lineage_;
    return c;
}

void GameObject::RunAwake(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    scene_->engine().QueueStart(c.handle());
    c.Awake();
}

}  // namespace yf
