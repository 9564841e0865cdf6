#pragma once

#include <cstddef>
#include <string>

#include "platform/scene/ObjectTemplate.h"

namespace yf {

class GameObject;
class Scene;

// What a component's CheckContent sees: the whole tree of the scene or template being validated,
// built with every setting filled and no Awake, and a way to report a fault at one of its own
// settings. The checks that need more than one setting at a time go here: a level template the
// game could never finish, a scene that can never start.
class ContentCheck {
public:
    virtual ~ContentCheck() = default;

    // True when a whole scene is checked, false for a template checked alone.
    virtual bool checkingScene() const = 0;
    // The scratch scene holding what is checked.
    virtual const Scene& scene() const = 0;
    // Builds the template into the scratch scene (settings filled, no Awake) and gives its root to
    // look at, or nullptr when it cannot be built.
    virtual const GameObject* Look(const TemplateRef& tpl) = 0;
    // A fault at the setting `name` of the component being checked, or at the component itself
    // when `name` is empty.
    virtual void Invalid(const std::string& name, const std::string& message) = 0;
    // A fault at element `index` of the list setting `name`.
    virtual void Invalid(const std::string& name, size_t index, const std::string& message) = 0;
};

}  // namespace yf
