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

// The trees that clean templates' own checked builds made, by template, kept while the library
// is checked (see ContentChecker::Look).
using KeptTrees = std::map<const TemplateDesc*, const GameObject*>;

// Runs the components' CheckContent on a finished scratch build, reporting each fault at the
// setting's file and JSON path as the settings reader does. Validation only.
class ContentChecker final : public ContentCheck {
public:
    ContentChecker(const LibraryData& data, Scene& scene, bool checkingScene, std::vector<ContentError>& errors,
                   const KeptTrees* kept = nullptr)
        : data_(data), scene_(scene), checkingScene_(checkingScene), errors_(errors), kept_(kept) {}

    // One component, with the settings layers it was built from.
    void Run(const Component& component, const std::vector<SettingsLayer>& layers);

    bool checkingScene() const override { return checkingScene_; }
    const Scene& scene() const override;
    const GameObject* Look(const TemplateRef& tpl) override;
    void Invalid(const std::string& name, const std::string& message) override;
    void Invalid(const std::string& name, size_t index, const std::string& message) override;

private:
    void Report(const std::string& name, const std::string* index, const std::string& message);
    // Builds the kept trees looked at so far into the checked scene, in the order they were
    // looked at, as building them there at once would have.
    void JoinLooked() const;

    const LibraryData& data_;
    Scene& scene_;
    bool checkingScene_;
    std::vector<ContentError>& errors_;
    const std::vector<SettingsLayer>* layers_ = nullptr;
    std::map<std::string, const GameObject*> looked_;
    const KeptTrees* kept_;
    mutable std::vector<const TemplateDesc*> toJoin_;
};

}  // namespace yf
