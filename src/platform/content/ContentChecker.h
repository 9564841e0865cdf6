#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentModel.h"
#include "platform/content/SettingsReader.h"
#include "platform/scene/ContentCheck.h"

namespace yf {

class Component;
class Scene;

// Runs the components' CheckContent on a finished scratch build, reporting each fault at the
// setting's file and JSON path as the settings reader does. Validation only.
class ContentChecker final : public ContentCheck {
public:
    ContentChecker(const LibraryData& data, Scene& scene, bool checkingScene, std::vector<ContentError>& errors)
        : data_(data), scene_(scene), checkingScene_(checkingScene), errors_(errors) {}

    // One component, with the settings layers it was built from.
    void Run(const Component& component, const std::vector<SettingsLayer>& layers);

    bool checkingScene() const override { return checkingScene_; }
    const Scene& scene() const override { return scene_; }
    const GameObject* Look(const TemplateRef& tpl) override;
    void Invalid(const std::string& name, const std::string& message) override;
    void Invalid(const std::string& name, size_t index, const std::string& message) override;

private:
    void Report(const std::string& name, const std::string* index, const std::string& message);

    const LibraryData& data_;
    Scene& scene_;
    bool checkingScene_;
    std::vector<ContentError>& errors_;
    const std::vector<SettingsLayer>* layers_ = nullptr;
    std::map<std::string, const GameObject*> looked_;
};

}  // namespace yf
