#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene/ObjectTemplate.h"

namespace yf {

// A template built by code: the builder makes the tree (components attached, not awoken).
class CodeTemplate : public ObjectTemplate {
public:
    using Builder = std::function<GameObject&(Scene&, GameObject* parent)>;
    CodeTemplate(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& name() const override { return name_; }
    GameObject& Build(Scene& scene, GameObject* parent) const override { return builder_(scene, parent); }

    static TemplateRef Make(std::string name, Builder builder) {
        return TemplateRef{std::make_shared<CodeTemplate>(std::move(name), std::move(builder))};
    }

private:
    std::string name_;
    Builder builder_;
};

}  // namespace yf
