#include "platform/content/ContentPreparer.h"

#include <cstdio>

#include "platform/content/ContentBuilder.h"
#include "platform/content/ContentParser.h"
#include "platform/engine/Engine.h"

namespace yf {

void ContentPreparer::Ready(TemplateDesc& tpl) {
    if (tpl.ready) return;
    // Marked first, so a template that places itself stops here; its build reports the cycle.
    tpl.ready = true;
    std::vector<ContentError> found;
    ContentParser(data_, found).ParseTemplate(files_, "templates/" + tpl.name + ".json", tpl);
    if (tpl.root) ReadyPlaced(*tpl.root);
    // A fresh engine is an empty scene, as each build starts with.
    Engine scratch;
    ContentBuilder builder(data_, scratch.scene(), found);
    builder.BuildTemplate(tpl, nullptr);
    builder.Finish(&tpl.settings);
    tpl.clean = found.empty();
    Report(found);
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
