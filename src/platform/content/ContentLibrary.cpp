#include "platform/content/ContentLibrary.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <tuple>

#include "platform/content/ContentBuilder.h"
#include "platform/content/ContentChecker.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentParser.h"
#include "platform/content/ContentPreparer.h"
#include "platform/content/ContentTemplate.h"
#include "platform/content/SettingOverrides.h"
#include "platform/engine/RunContext.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {
// The templates a tree places as instances, nested ones included.
void PlacedTemplates(const ObjectDesc& o, std::vector<const std::string*>& out) {
    if (o.isInstance()) out.push_back(&o.templateName);
    for (const ObjectDesc& child : o.children) PlacedTemplates(child, out);
}

// Builds everything once into a scratch engine: the settings reader and the reference resolution
// see exactly what a real build sees, but no component wakes, so no game code runs.
//
// A build that places a broken template (a file that could not be read as one) reports faults
// that mostly follow from it: paths into the empty stand-in, settings it never got. Those are
// held back and counted on the broken file, so its own fault is what the author reads first.
void Validate(LibraryData& data, std::vector<ContentError>& errors) {
    Engine scratch;
    std::set<std::string> brokenFiles;
    for (auto& [name, tpl] : data.templates)
        if (tpl.broken) brokenFiles.insert(tpl.file);
    // What one build found, and the broken file it placed first (empty for none).
    struct Built {
        std::vector<ContentError> found;
        std::string broken;
    };
    // The trees of clean templates, each in the engine its own build used, for the checks that
    // look at a template (ContentChecker::Look).
    std::vector<std::unique_ptr<Engine>> keptEngines;
    KeptTrees kept;
    // Each build also keeps its components' checked settings, which real builds apply.
    auto build = [&](Scene& scene, bool isScene, std::vector<ComponentSettings>& settings, auto&& body) {
        Built out;
        ContentBuilder builder(data, scene, out.found);
        body(builder);
        builder.Finish(&settings);
        const bool clean = out.found.empty();
        // The whole-tree checks only speak once the tree itself is sound.
        if (clean) builder.Check(isScene, &kept);
        out.broken = builder.brokenFileUsed();
        return std::pair{std::move(out), clean};
    };
    // Templates are built after the ones they place, so those are known clean and their
    // components' settings are applied rather than read again (ContentBuilder::Finish); the
    // faults are still reported in name order, as each build found them.
    std::map<const TemplateDesc*, Built> built;
    std::set<const TemplateDesc*> started;
    auto buildTemplate = [&](TemplateDesc& tpl) {
        // A fresh engine is an empty scene, as each build starts with.
        auto engine = std::make_unique<Engine>();
        GameObject* root = nullptr;
        auto [result, clean] = build(engine->scene(), false, tpl.settings,
                                     [&](ContentBuilder& b) { root = &b.BuildTemplate(tpl, nullptr); });
        tpl.clean = clean;
        built[&tpl] = std::move(result);
        if (clean) {
            kept[&tpl] = root;
            keptEngines.push_back(std::move(engine));
        }
    };
    // Depth first, the placed templates before the one placing them; a template already started
    // is skipped (built, or in a cycle that its build reports). A list, not recursion: a chain of
    // many template files cannot exhaust the stack.
    std::vector<std::pair<TemplateDesc*, bool>> pending;  // the template, its placed ones queued
    for (auto& entry : data.templates) {
        pending.push_back({&entry.second, false});
        while (!pending.empty()) {
            auto [tpl, queued] = pending.back();
            if (queued) {
                pending.pop_back();
                buildTemplate(*tpl);
                continue;
            }
            if (!started.insert(tpl).second) {
                pending.pop_back();
                continue;
            }
            pending.back().second = true;
            if (!tpl->root) continue;
            std::vector<const std::string*> placed;
            PlacedTemplates(*tpl->root, placed);
            for (auto name = placed.rbegin(); name != placed.rend(); ++name)
                if (auto it = data.templates.find(**name); it != data.templates.end() && !started.count(&it->second))
                    pending.push_back({&it->second, false});
        }
    }

    std::map<std::string, std::vector<ContentError>> followOns;
    auto report = [&](Built b) {
        for (ContentError& e : b.found) {
            if (!b.broken.empty() && !brokenFiles.count(e.file))
                followOns[b.broken].push_back(std::move(e));
            else
                errors.push_back(std::move(e));
        }
    };
    for (auto& entry : data.templates) report(std::move(built[&entry.second]));
    for (SceneDesc& scene : data.scenes) {
        report(build(scratch.scene(), true, scene.settings, [&](ContentBuilder& b) { b.BuildScene(scene); }).first);
        scratch.scene().DestroyAll();
    }

    std::set<std::tuple<std::string, std::string, std::string>> shown;
    for (const ContentError& e : errors) shown.insert({e.file, e.jsonPath, e.message});
    for (auto& [file, held] : followOns) {
        RemoveDuplicateErrors(held);
        // A fault that a build without the broken file reports too is no follow-on: it is shown.
        size_t count = std::count_if(held.begin(), held.end(), [&](const ContentError& e) {
            return !shown.count({e.file, e.jsonPath, e.message});
        });
        if (count > 0)
            errors.push_back({file, "",
                              std::to_string(count) + (count == 1 ? " further fault" : " further faults") +
                                  " in content that places this template not shown: they follow from "
                                  "this file's fault"});
    }
}
}  // namespace

LibraryData::LibraryData() = default;
LibraryData::~LibraryData() = default;

void LibraryData::Ready(const TemplateDesc& tpl) const {
    // The descriptor is this library's own; readying only completes it (see `preparer`).
    if (preparer && !tpl.ready) preparer->Ready(const_cast<TemplateDesc&>(tpl));
}

void LibraryData::Ready(const SceneDesc& scene) const {
    if (preparer && !scene.ready) preparer->Ready(const_cast<SceneDesc&>(scene));
}

GameObject* LibraryData::BuildFirst(const TemplateDesc& tpl, Scene& scene) const {
    if (!preparer || tpl.ready) return nullptr;
    return &preparer->BuildFirst(const_cast<TemplateDesc&>(tpl), scene);
}

std::optional<ContentLibrary> ContentLibrary::Load(const FileSource& files, const ComponentRegistry& registry,
                                                   std::vector<ContentError>& errors, Check check) {
    size_t before = errors.size();
    auto data = std::make_shared<LibraryData>();
    try {
        data->registry = registry;
        std::vector<ContentError> found;
        const bool onDemand = check == Check::CHECKED_BEFORE;
        ContentParser(*data, found, onDemand).ParseAll(files, onDemand);
        for (auto& [name, tpl] : data->templates)
            data->templateObjects[name] = std::make_unique<ContentTemplate>(*data, tpl);
        if (onDemand) {
            for (SceneDesc& scene : data->scenes) scene.ready = false;
            // The template files' texts are kept, so the library needs nothing of `files` later.
            std::map<std::string, std::string> texts;
            for (auto& [name, tpl] : data->templates) {
                std::string path = "templates/" + name + ".json";
                if (std::optional<std::string> text = files.Read(path)) texts.emplace(path, std::move(*text));
            }
            data->preparer = std::make_unique<ContentPreparer>(*data, MemorySource(files.DisplayPath(""), std::move(texts)));
        } else {
            Validate(*data, found);
        }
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

const RecordedSetting* ContentLibrary::FindSceneSetting(size_t buildIndex, std::string_view type,
                                                        std::string_view field) const {
    if (buildIndex >= data_->scenes.size()) return nullptr;
    data_->Ready(data_->scenes[buildIndex]);
    // The records are in build order, which is scene order.
    for (const ComponentSettings& c : data_->scenes[buildIndex].settings)
        if (c.active && c.type == type) return c.kept().Find(field);
    return nullptr;
}

SceneBuilder ContentLibrary::SceneBuilderFor(size_t buildIndex) const {
    std::shared_ptr<const LibraryData> data = data_;
    return [data, buildIndex](Scene& scene) {
        if (buildIndex >= data->scenes.size()) return;
        const SceneDesc& desc = data->scenes[buildIndex];
        data->Ready(desc);
        std::vector<ContentError> errors;
        ContentBuilder builder(*data, scene, errors);
        std::vector<ObjectHandle> roots;
        for (GameObject* root : builder.BuildScene(desc)) roots.push_back(root->handle());
        std::vector<ComponentSettings> overridden;
        builder.Apply(scene.runState().Get<SettingOverrides>().Apply(buildIndex, desc.settings, overridden));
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
