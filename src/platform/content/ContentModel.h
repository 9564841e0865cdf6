#pragma once

// The parsed content, as the builder uses it. Internal to the content loader.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/SettingsRecord.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"

namespace yf {

class ContentPreparer;
class ContentTemplate;
class GameObject;
class Scene;

// A component as a file gives it: its type and the JSON object holding its settings (the
// object also carries "type" and "enabled", which the settings reader skips).
struct ComponentDesc {
    std::string type;
    // The library registry's factory for `type`, found once when the file is read; null when
    // the registry has none (the build then reports the type).
    const ComponentRegistry::Factory* factory = nullptr;
    std::optional<bool> enabled;
    const nlohmann::json* settings = nullptr;
    std::string jsonPath;
};

// Settings given from outside a template instance for a component inside it.
struct OverrideDesc {
    std::string target;  // object path inside the instance; "" is its root
    std::string type;
    int index = 0;  // among the components of that type on the object
    std::optional<bool> enabled;
    const nlohmann::json* settings = nullptr;
    std::string jsonPath;
};

// An object or a template instance (then `templateName` is set, and the optional fields replace
// the template root's values).
struct ObjectDesc {
    std::string jsonPath;
    std::string templateName;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<bool> active;
    std::optional<int> layer;
    std::optional<Vector3> position;
    std::optional<Vector3> rotation;  // Euler degrees
    std::optional<Vector3> scale;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    std::vector<OverrideDesc> overrides;

    bool isInstance() const { return !templateName.empty(); }
};

struct TemplateDesc {
    std::string name;
    std::string file;                // as messages name it
    std::optional<ObjectDesc> root;  // empty when the file could not be read
    // The file has a fault of its own (unreadable, malformed, wrong shape): faults in what places
    // the template follow from it and are not reported.
    bool broken = false;
    // Every component's checked settings in build order, kept when the content was loaded; each
    // clone applies them instead of reading the JSON again.
    std::vector<ComponentSettings> settings;
    // Its own build has been checked and found no fault before the whole-tree checks: its
    // `settings` are then what reading its JSON gives wherever it is placed, so builds that place
    // it apply them (see ContentBuilder::Finish).
    bool clean = false;
    // False while a library that readies its content on demand has not read this file and made
    // its `settings` yet (see ContentPreparer).
    bool ready = true;
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> objects;
    // As TemplateDesc::settings, for the scene's own build.
    std::vector<ComponentSettings> settings;
    bool ready = true;  // as TemplateDesc::ready
};

// Everything a library holds. Shared by the library, its templates' references and the scene
// builders given to the engine, so template references stay valid while anything uses them.
struct LibraryData : std::enable_shared_from_this<LibraryData> {
    ComponentRegistry registry;
    std::vector<std::unique_ptr<nlohmann::json>> documents;  // descriptors point into these
    std::map<std::string, TemplateDesc, std::less<>> templates;
    std::map<std::string, std::unique_ptr<ContentTemplate>, std::less<>> templateObjects;
    std::vector<SceneDesc> scenes;
    std::vector<Material> materials;
    // Set when the content was checked before it was loaded (ContentLibrary::Check): it readies each
    // template and scene the first time a build needs it. Readying fills in what a check at load
    // would have, so the library stays logically the same; hence it is reached through const.
    std::unique_ptr<ContentPreparer> preparer;

    // Makes sure a build can use it: no-ops unless `preparer` is set.
    void Ready(const TemplateDesc& tpl) const;
    void Ready(const SceneDesc& scene) const;
    // The tree of a template not readied yet, built into `scene` as a root by the build that
    // readies it (ContentPreparer::BuildFirst); nullptr when it is ready, and a build applies its
    // records.
    GameObject* BuildFirst(const TemplateDesc& tpl, Scene& scene) const;

    LibraryData();
    ~LibraryData();
};

}  // namespace yf
