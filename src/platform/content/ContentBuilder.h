#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentModel.h"
#include "platform/content/SettingsReader.h"
#include "platform/content/SettingsRecord.h"

namespace yf {

class Component;
class GameObject;
class Scene;

// Where object paths of one file are resolved: inside a template, from its root; in a scene, from
// its root objects.
struct BuildScope {
    size_t index = 0;  // in the order the build made its scopes
    const std::string* file = nullptr;
    // What the scope is, for messages: `kind` and the quoted `name` ("template \"Tank\"",
    // "scene \"Main\""), joined only when a message needs them.
    const char* kind = "";
    const std::string* name = nullptr;
    bool isScene = false;
    GameObject* root = nullptr;
    std::vector<GameObject*> roots;
};

// Turns parsed content into objects of a scene: makes the objects and components (attached, not
// awoken), collects each component's settings layers, and in Finish fills the settings and then
// resolves the references, reporting every fault. One builder per build call; it keeps raw
// pointers only until Finish returns.
class ContentBuilder final : public ReferenceLookup {
public:
    ContentBuilder(const LibraryData& data, Scene& scene, std::vector<ContentError>& errors);

    // The template's tree under `parent` (or as a root). Always gives an object, empty if the
    // template cannot be built.
    GameObject& BuildTemplate(const TemplateDesc& tpl, GameObject* parent);
    // The scene's root objects, in order.
    std::vector<GameObject*> BuildScene(const SceneDesc& scene);
    // Fills every component's settings from the content, then resolves references between them.
    // With `records`, also keeps each component's checked settings in build order, for Apply.
    void Finish(std::vector<ComponentSettings>* records = nullptr);
    // Instead of Finish, for a build of content already checked: puts the records an earlier
    // Finish of the same template or scene kept into the components. Falls back to Finish when
    // they do not fit this build.
    void Apply(const std::vector<ComponentSettings>& records);
    // Validation only, after Finish: the components' own checks of the finished tree. `kept`:
    // trees of clean templates they may look at instead of building them (ContentChecker::Look).
    void Check(bool checkingScene, const std::map<const TemplateDesc*, const GameObject*>* kept = nullptr);

    // The file of the first broken template this build placed (see TemplateDesc::broken), or
    // empty: the faults the build found then follow from that file.
    const std::string& brokenFileUsed() const { return brokenUsed_; }

    GameObject* FindObject(const BuildScope& scope, std::string_view path, std::string& why) const override;
    std::optional<TemplateRef> FindTemplate(std::string_view name) const override;
    const BuildScope* ScopeAt(size_t index) const override;

private:
    struct Pending {
        Component* component;
        // The component's own entry, its first layer. A build that applies kept records reads no
        // layer, so the layers are only made (WithLayers) when something reads or adds to them.
        const ComponentDesc* entry = nullptr;
        const BuildScope* entryScope = nullptr;
        std::vector<SettingsLayer> layers;
        // Set when the component takes its settings from a clean template's record (see Finish),
        // whose paths name scopes `scopeOffset` places earlier than this build's.
        const SettingsRecord* kept = nullptr;
        size_t scopeOffset = 0;
        // Its read pass met an object or component reference, which the resolve pass fills.
        bool references = true;
    };
    // A template tree this build made: its components are pending_[firstPending, endPending),
    // its scopes start at firstScope, and building it reported no fault when errorsBefore ==
    // errorsAfter.
    struct Placed {
        const TemplateDesc* tpl;
        size_t firstPending, endPending;
        size_t firstScope;
        size_t errorsBefore, errorsAfter;
    };

    GameObject* BuildNode(const ObjectDesc& desc, GameObject* parent, BuildScope& scope);
    GameObject* BuildInstance(const ObjectDesc& desc, GameObject* parent, BuildScope& scope);
    // `firstPending`: the instance's first component in pending_.
    void ApplyOverride(const OverrideDesc& o, GameObject& instanceRoot, const std::string& templateName,
                       const BuildScope& scope, size_t firstPending);
    void CheckMaterials(const Pending& p);
    // The pending component's layers, its own entry's made first if they are not yet.
    static std::vector<SettingsLayer>& WithLayers(Pending& p);
    // Points the pending components of clean templates at their templates' records.
    void UseCleanRecords();
    // Counts an object about to be made; false, with the fault reported once, past the limit.
    bool MayCreate(const ObjectDesc& desc, const BuildScope& scope);
    void Error(const std::string& file, std::string jsonPath, std::string message);

    const LibraryData& data_;
    Scene& scene_;
    std::vector<ContentError>& errors_;
    std::deque<BuildScope> scopes_;
    std::vector<Pending> pending_;
    std::vector<Pending> finished_;
    std::vector<Placed> placed_;  // in the order their builds began
    std::vector<const std::string*> building_;  // names of the templates being built, outermost first
    size_t created_ = 0;
    // The instance of the outermost file being built that is being expanded now.
    const std::string* outerFile_ = nullptr;
    const ObjectDesc* outerInstance_ = nullptr;
    bool overflowed_ = false;
    std::string brokenUsed_;
};

}  // namespace yf
