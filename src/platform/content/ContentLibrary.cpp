#include "platform/content/ContentLibrary.h"

#include <cstdio>
#include <exception>

#include "platform/content/ContentBuilder.h"
#include "platform/content/ContentParser.h"
#include "platform/content/ContentTemplate.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {
// Builds everything once into a scratch engine: the settings reader and the reference resolution
// see exactly what a real build sees, but no component wakes, so no game code runs.
void Validate(const LibraryData& data, std::vector<ContentError>& errors) {
    Engine scratch;
    for (auto& [name, tpl] : data.templates) {
        ContentBuilder builder(data, scratch.scene(), errors);
        builder.BuildTemplate(tpl, nullptr);
        builder.Finish();
        scratch.scene().DestroyAll();
    }
    for (const SceneDesc& scene : data.scenes) {
        ContentBuilder builder(data, scratch.scene(), errors);
        builder.BuildScene(scene);
        builder.Finish();
        scratch.scene().DestroyAll();
    }
}
}  // namespace

std::optional<ContentLibrary> ContentLibrary::Load(const FileSource& files, const ComponentRegistry& registry,
                                                   std::vector<ContentError>& errors) {
    size_t before = errors.size();
    auto data = std::make_shared<LibraryData>();
    try {
        data->registry = registry;
        std::vector<ContentError> found;
        ContentParser(*data, found).ParseAll(files);
        for (auto& [name, tpl] : data->templates)
            data->templateObjects[name] = std::make_unique<ContentTemplate>(*data, tpl);
        Validate(*data, found);
        RemoveDuplicateErrors(found);
        errors.insert(errors.end(), found.begin(), found.end());
    } catch (const std::exception& e) {
        // Every fault should have been caught above; this keeps an unforeseen one from crashing.
        errors.push_back({files.DisplayPath("game.json"), "", std::string("content could not be loaded: ") + e.what()});
    }
    if (errors.size() != before) return std::nullopt;
    return ContentLibrary(std::move(data));
}

TemplateRef ContentLibrary::FindTemplate(std::string_view name) const {
    auto it = data_->templateObjects.find(name);
    if (it == data_->templateObjects.end()) return {};
    return TemplateRef{std::shared_ptr<const ObjectTemplate>(data_, it->second.get())};
}

std::vector<std::string> ContentLibrary::templateNames() const {
    std::vector<std::string> out;
    for (auto& [name, tpl] : data_->templates) out.push_back(name);
    return out;
}

std::vector<std::string> ContentLibrary::sceneNames() const {
    std::vector<std::string> out;
    for (const SceneDesc& s : data_->scenes) out.push_back(s.name);
    return out;
}

SceneBuilder ContentLibrary::SceneBuilderFor(size_t buildIndex) const {
    std::shared_ptr<const LibraryData> data = data_;
    return [data, buildIndex](Scene& scene) {
        if (buildIndex >= data->scenes.size()) return;
        std::vector<ContentError> errors;
        ContentBuilder builder(*data, scene, errors);
        std::vector<ObjectHandle> roots;
        for (GameObject* root : builder.BuildScene(data->scenes[buildIndex])) roots.push_back(root->handle());
        builder.Finish();
        RemoveDuplicateErrors(errors);
        for (const ContentError& e : errors) std::fprintf(stderr, "yardfront: %s\n", e.ToString().c_str());
        for (ObjectHandle h : roots)
            if (GameObject* root = scene.Resolve(h)) scene.AwakeTree(*root);
    };
}

void ContentLibrary::AddScenesTo(Engine& engine) const {
    for (size_t i = 0; i < data_->scenes.size(); ++i) engine.AddScene(data_->scenes[i].name, SceneBuilderFor(i));
}

const std::vector<Material>& ContentLibrary::materials() const { return data_->materials; }

void ContentLibrary::AddMaterialsTo(MaterialLibrary& library) const {
    for (const Material& m : data_->materials) library.Add(m.name(), m);
}

void ContentLibrary::InstallInto(Engine& engine) const {
    AddMaterialsTo(engine.materials());
    AddScenesTo(engine);
}

}  // namespace yf
