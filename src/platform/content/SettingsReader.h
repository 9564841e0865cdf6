#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentJson.h"
#include "platform/content/SettingsRecord.h"
#include "platform/scene/Reflector.h"

namespace yf {

class Component;
class GameObject;
struct BuildScope;

// One JSON object of settings for a component (or a nested record), with where it was written:
// references in it are resolved in that file's scope. A component has its own entry as the first
// layer and one layer per override from the instances around it; later layers win.
struct SettingsLayer {
    const content::Json* object = nullptr;
    const std::string* file = nullptr;
    std::string jsonPath;
    const BuildScope* scope = nullptr;
    // The component's own entry, whose "type" and "enabled" are not settings.
    bool componentEntry = false;
};

// What the reader needs from the builder to turn names into objects and templates.
class ReferenceLookup {
public:
    virtual ~ReferenceLookup() = default;
    // The object `path` names in `scope`, or nullptr with the reason in `why`.
    virtual GameObject* FindObject(const BuildScope& scope, std::string_view path, std::string& why) const = 0;
    virtual std::optional<TemplateRef> FindTemplate(std::string_view name) const = 0;
    // The scope a build made as its `index`th, or nullptr.
    virtual const BuildScope* ScopeAt(size_t index) const = 0;
};

// The first component of `type` on `o`, as a typed reference to the object resolves; or nullptr.
Component* FirstOfType(const GameObject& o, const ComponentTypeInfo& type);

// Fills a component's settings from its layers through Reflect. It runs twice per component:
// the read pass converts and checks values (and names templates), reporting unknown keys, wrong
// types and missing required settings; the resolve pass, once the whole tree exists, turns object
// paths into handles and typed component references into components.
class SettingsReader final : public Reflector {
public:
    enum class Pass { READ, RESOLVE };

    // The layers are the caller's, which outlive the reader.
    SettingsReader(Pass pass, const std::vector<SettingsLayer>& layers, std::string owner,
                   const ReferenceLookup& lookup, std::vector<ContentError>& errors);
    // The reader keeps the layers (a nested record's).
    SettingsReader(Pass pass, std::vector<SettingsLayer>&& layers, std::string owner, const ReferenceLookup& lookup,
                   std::vector<ContentError>& errors);

    // The read pass also keeps each setting's winning value, checked and typed, in `record`.
    void RecordInto(SettingsRecord* record) { record_ = record; }
    // Visits the component's settings; after the read pass reports the keys nothing took.
    void Run(Component& component);
    // After the read pass: whether the settings hold an object or component reference (nested
    // records included). Only such settings are given values by the resolve pass; a component
    // without one needs none.
    bool metReferences() const { return references_; }

    void Field(const char* name, float& v, bool required = false) override;
    void Field(const char* name, int& v, bool required = false) override;
    void Field(const char* name, bool& v, bool required = false) override;
    void Field(const char* name, std::string& v, bool required = false) override;
    void Field(const char* name, Vector2& v, bool required = false) override;
    void Field(const char* name, Vector3& v, bool required = false) override;
    void Field(const char* name, Quaternion& v, bool required = false) override;
    void Field(const char* name, Color& v, bool required = false) override;
    void Field(const char* name, std::vector<float>& v, bool required = false) override;
    void Field(const char* name, std::vector<Vector3>& v, bool required = false) override;
    void Field(const char* name, std::vector<std::string>& v, bool required = false) override;
    void Field(const char* name, ObjectHandle& v, bool required = false) override;
    void Field(const char* name, std::vector<ObjectHandle>& v, bool required = false) override;
    void Field(const char* name, TemplateRef& v, bool required = false) override;
    void Field(const char* name, std::vector<TemplateRef>& v, bool required = false) override;
    void ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo& type, bool required) override;
    void ComponentListField(const char* name, std::vector<ComponentHandle>& v, const ComponentTypeInfo& type,
                            bool required) override;
    void Struct(const char* name, const std::function<void(Reflector&)>& body, bool required = false) override;
    void StructList(const char* name, const std::function<void(size_t)>& resize, const std::function<size_t()>& size,
                    const std::function<void(size_t, Reflector&)>& element, bool required = false) override;
    void Invalid(const char* name, const std::string& message) override;
    bool TakesFaults() const override;

    using Reflector::Field;

private:
    // A layer that gives the setting, with the value's JSON path.
    struct Given {
        const content::Json* value;
        const SettingsLayer* layer;
        const char* name;
        // Made when first asked for: a reader keeps the winning value's path and reports faults
        // at theirs, and most values it looks at are neither.
        mutable std::string jsonPath;
        const std::string& Path() const;
    };

    std::vector<Given> Gather(const char* name);
    void Keep(const char* name, const Given& g, std::any value);
    RecordedPath PathOf(const content::Json& v, const Given& g) const;
    void KeepPath(const char* name, const std::vector<Given>& given);
    void KeepPathList(const char* name, const std::vector<Given>& given);
    void Report(const SettingsLayer& layer, const std::string& jsonPath, std::string message) const;
    void ReportMissing(const char* name) const;
    // The read pass of a plain value: every layer that gives it is checked, the last good one wins.
    template <class T, class F>
    void ReadValue(const char* name, T& v, bool required, F convert);
    template <class T, class F>
    void ReadList(const char* name, std::vector<T>& v, bool required, F convert);
    // A plain value or list, decoded by its type's codec (SettingCodec.h).
    template <class T>
    void ReadSetting(const char* name, T& v, bool required);
    template <class E>
    void ReadSetting(const char* name, std::vector<E>& v, bool required);
    // Resolve pass: the last layer whose value has the right shape decides.
    const Given* LastOf(const std::vector<Given>& given, bool (*shape)(const content::Json&)) const;
    // The object a path names from the layer's scope, or null with the reason reported at jsonPath;
    // ResolveComponent then takes its first component of `type`, reported when it has none.
    // `index`: the path's place in a list value, or kWhole for the value itself (the fault's place).
    static constexpr size_t kWhole = static_cast<size_t>(-1);
    GameObject* ResolveObject(const Given& g, const content::Json& path, size_t index) const;
    Component* ResolveComponent(const Given& g, const content::Json& path, size_t index,
                                const ComponentTypeInfo& type) const;
    // The read pass of an object path: its shape, and a required one not null.
    void CheckPath(const char* name, const std::vector<Given>& given, bool required) const;
    // The read pass of a list of object paths: its shape, each entry, and a required list not empty.
    void CheckPathList(const char* name, const std::vector<Given>& given, bool required) const;
    void ReportUnknownKeys() const;

    Pass pass_;
    std::vector<SettingsLayer> ownLayers_;
    const std::vector<SettingsLayer>& layers_;
    // Whether a key of `layer` is one the component took (or its entry's "type" and "enabled").
    bool Taken(const SettingsLayer& layer, std::string_view key) const;

    // Room for the settings most components ask for, so asking does not regrow the list.
    static constexpr size_t kKnownReserve = 16;
    std::vector<std::string> known_;  // the settings the component asked for, in order
    std::string owner_;
    const ReferenceLookup& lookup_;
    std::vector<ContentError>& errors_;
    SettingsRecord* record_ = nullptr;
    bool references_ = false;
};

}  // namespace yf
