#pragma once

#include <memory>
#include <string>

namespace yf {

class GameObject;
class Scene;

// Something a scene can clone: a content template or a tree built by code. Build makes the object
// tree under `parent` (or as a root) with all settings filled and references resolved, but runs no
// Awake; Scene::Clone places the root and then wakes the tree.
class ObjectTemplate {
public:
    virtual ~ObjectTemplate() = default;
    virtual const std::string& name() const = 0;
    virtual GameObject& Build(Scene& scene, GameObject* parent) const = 0;
};

// A setting that names a template.
struct TemplateRef {
    std::shared_ptr<const ObjectTemplate> tpl;
    explicit operator bool() const { return tpl != nullptr; }
};

}  // namespace yf
