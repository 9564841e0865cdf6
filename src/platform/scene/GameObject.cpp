#include "platform/scene/GameObject.h"

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"

namespace yf {

GameObject::GameObject(Scene& scene, ObjectHandle handle, std::string name)
    : scene_(&scene), handle_(handle), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->transform_.parent_)
        if (!o->active_) return false;
    return true;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    c.slot_ = static_cast<uint32_t>(components_.size());
    components_.push_back(std::move(component));
    scene_->order_.ComponentAdded(c);
    return c;
}

void GameObject::RunAwake(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    scene_->engine().QueueStart(c.handle());
    c.Awake();
}

}  // namespace yf
