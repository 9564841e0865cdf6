#include "platform/content/ContentPreparer.h"

#include <cstdio>

#include "platform/content/ContentBuilder.h"
#include "platform/content/ContentParser.h"
#include "platform/engine/Engine.h"

namespace yf {

void ContentPreparer::Open(TemplateDesc& tpl) {
    // Marked first, so a template that places itself stops here; its build reports the cycle.
    tpl.ready = true;
    std::vector<ContentError> found;
    ContentParser(data_, found, true).ParseTemplate(files_, "templates/" + tpl.name + ".json", tpl);
    Report(found);
    if (tpl.root) ReadyPlaced(*tpl.root);
}

void ContentPreparer::Ready(TemplateDesc& tpl) {
    if (tpl.ready) return;
    Open(tpl);
    // A fresh engine is an empty scene, as each build starts with.
    Engine scratch;
    std::vector<ContentError> found;
    ContentBuilder builder(data_, scratch.scene(), found);
    builder.BuildTemplate(tpl, nullptr);
    builder.Finish(&tpl.settings);
    tpl.clean = found.empty();
    Report(found);
}

// A clone is built as a root, so its build reads what a scratch build would (its object paths
// resolve inside its own tree, its scopes are its own) and keeps the same records, while its
// components get their settings from the reading itself, as Apply would give them.
GameObject& ContentPreparer::BuildFirst(TemplateDesc& tpl, Scene& scene) {
    Open(tpl);
    std::vector<ContentError> found;
    ContentBuilder builder(data_, scene, found);
    GameObject& root = builder.BuildTemplate(tpl, nullptr);
    builder.Finish(&tpl.settings);
    tpl.clean = found.empty();
    Report(found);
    return root;
}

void ContentPreparer::Ready(SceneDesc& scene) {
    if (scene.ready) return;
    scene.ready = true;
    for (const ObjectDesc& o : scene.objects) ReadyPlaced(o);
    Engine scratch;
    std::vector<ContentError> found;
    ContentBuilder builder(data_, scratch.scene(), found);
    builder.BuildScene(scene);
    builder.Finish(&scene.settings);
    Report(found);
}

// The templates a tree places, nested ones included, in the order a check at load builds them.
void ContentPreparer::ReadyPlaced(const ObjectDesc& o) {
    if (o.isInstance())
        if (auto it = data_.templates.find(o.templateName); it != data_.templates.end()) Ready(it->second);
    for (const ObjectDesc& child : o.children) ReadyPlaced(child);
}

void ContentPreparer::Report(std::vector<ContentError>& found) const {
    RemoveDuplicateErrors(found);
    for (const ContentError& e : found) std::fprintf(stderr, "yardfront: %s\n", e.ToString().c_str());
}

}  // namespace yf
