#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/content/ContentError.h"
#include "platform/content/FileSource.h"
#include "platform/content/SettingsRecord.h"
#include "platform/render/Material.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

struct LibraryData;
class MaterialLibrary;

// The game's content: scenes in build order, templates by name and the shared materials, read from
// a FileSource and checked as a whole before anything runs.
//
// Load builds every template and every scene once into a scratch engine without running Awake,
// so each setting is read, each reference resolved and each fault reported (file, JSON path,
// what is wrong) before the game starts. A library only exists for content without faults.
class ContentLibrary {
public:
    // What Load checks. EVERYTHING: as above. CHECKED_BEFORE: for content checked clean when the
    // program was built (the shipped content, see apps/Sources.cmake): game.json and the scenes are
    // read, and each template file is read and readied the first time a build needs it, as the
    // full check would have readied it (ContentPreparer).
    enum class Check { EVERYTHING, CHECKED_BEFORE };

    // Every fault goes to `errors`; nothing when there is any. The registry is copied.
    static std::optional<ContentLibrary> Load(const FileSource& files, const ComponentRegistry& registry,
                                              std::vector<ContentError>& errors,
                                              Check check = Check::EVERYTHING);

    // The template of that name (its path below templates/ without .json), or an empty reference.
    TemplateRef FindTemplate(std::string_view name) const;
    std::vector<std::string> templateNames() const;

    // Scene names in build order (build index 0 first).
    std::vector<std::string> sceneNames() const;
    // A setting of the component a scene-wide find would meet first (the first component of `type`
    // on an active object, in scene order, template instances included), as the loader checked and
    // kept it: its typed value (see SettingsRecord) and where it was written. Nothing is built.
    // nullptr when the scene has no such component or the setting is not given.
    const RecordedSetting* FindSceneSetting(size_t buildIndex, std::string_view type, std::string_view field) const;
    // Builds the scene's objects into `scene`, then wakes them root by root.
    SceneBuilder SceneBuilderFor(size_t buildIndex) const;
    // Adds every scene, in build order, to the engine's scene list.
    void AddScenesTo(Engine& engine) const;

    // The material assets from game.json, in file order.
    const std::vector<Material>& materials() const;
    void AddMaterialsTo(MaterialLibrary& library) const;

    // Materials into the engine's library, then the scenes into its scene list.
    void InstallInto(Engine& engine) const;

private:
    explicit ContentLibrary(std::shared_ptr<LibraryData> data) : data_(std::move(data)) {}
    std::shared_ptr<LibraryData> data_;
};

}  // namespace yf
