#include "platform/content/ContentChecker.h"

#include "platform/content/ContentBuilder.h"
#include "platform/scene/Component.h"

namespace yf {

void ContentChecker::Run(const Component& component, const std::vector<SettingsLayer>& layers) {
    layers_ = &layers;
    component.CheckContent(*this);
    layers_ = nullptr;
}

const GameObject* ContentChecker::Look(const TemplateRef& tpl) {
    if (!tpl) return nullptr;
    // Each template is built once however often it is named, so a long list costs no more.
    auto [seen, fresh] = looked_.try_emplace(tpl.tpl->name(), nullptr);
    if (!fresh) return seen->second;
    auto it = data_.templates.find(tpl.tpl->name());
    if (it == data_.templates.end() || !it->second.root) return nullptr;
    // A clean template's own checked build made the very tree a build here would: same objects,
    // components and settings. That tree is looked at instead; this scene gets its copy only if a
    // later check reads the scene, so every check sees what it would have seen.
    if (kept_) {
        if (auto k = kept_->find(&it->second); k != kept_->end()) {
            toJoin_.push_back(&it->second);
            seen->second = k->second;
            return seen->second;
        }
    }
    JoinLooked();
    // Its own faults are reported where it is checked alone.
    std::vector<ContentError> ignored;
    ContentBuilder builder(data_, scene_, ignored);
    GameObject& root = builder.BuildTemplate(it->second, nullptr);
    builder.Finish();
    seen->second = ignored.empty() ? &root : nullptr;
    return seen->second;
}

const Scene& ContentChecker::scene() const {
    JoinLooked();
    return scene_;
}

void ContentChecker::JoinLooked() const {
    for (const TemplateDesc* tpl : toJoin_) {
        std::vector<ContentError> ignored;
        ContentBuilder builder(data_, scene_, ignored);
        builder.BuildTemplate(*tpl, nullptr);
        builder.Finish();
    }
    toJoin_.clear();
}

void ContentChecker::Invalid(const std::string& name, const std::string& message) { Report(name, nullptr, message); }

void ContentChecker::Invalid(const std::string& name, size_t index, const std::string& message) {
    std::string at = std::to_string(index);
    Report(name, &at, message);
}

void ContentChecker::Report(const std::string& name, const std::string* index, const std::string& message) {
    if (!layers_ || layers_->empty()) return;
    // The layer that gave the setting last decides, as when it was read.
    const SettingsLayer* layer = &layers_->front();
    std::string path = layer->jsonPath;
    if (!name.empty())
        for (auto it = layers_->rbegin(); it != layers_->rend(); ++it)
            if (it->object->contains(name)) {
                layer = &*it;
                path = content::Child(it->jsonPath, name);
                if (index) path = content::Child(path, *index);
                break;
            }
    errors_.push_back({layer->file ? *layer->file : std::string(), path, message});
}

}  // namespace yf
