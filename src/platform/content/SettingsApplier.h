#pragma once

#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/SettingsReader.h"
#include "platform/content/SettingsRecord.h"
#include "platform/scene/Reflector.h"

namespace yf {

// Puts a component's prepared settings record into its fields through Reflect, in one pass:
// plain values through their codecs, object paths resolved in the tree just built. The record
// was checked when the content loaded, so nothing is read from JSON here.
class SettingsApplier final : public Reflector {
public:
    // Object paths are resolved in the scope the record names plus `scopeOffset`: a template's
    // record applied where a larger build placed it (see SettingsRecord::WithScopesShifted).
    SettingsApplier(const SettingsRecord& record, const ReferenceLookup& lookup, std::vector<ContentError>& errors,
                    size_t scopeOffset = 0)
        : record_(record), lookup_(lookup), errors_(errors), scopeOffset_(scopeOffset) {}

    void Field(const char* name, float& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, int& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, bool& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, std::string& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, Vector2& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, Vector3& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, Quaternion& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, Color& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, std::vector<float>& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, std::vector<Vector3>& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, std::vector<std::string>& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, TemplateRef& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, std::vector<TemplateRef>& v, bool = false) override { Apply(name, v); }
    void Field(const char* name, ObjectHandle& v, bool required = false) override;
    void Field(const char* name, std::vector<ObjectHandle>& v, bool required = false) override;
    void ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo& type, bool required) override;
    void ComponentListField(const char* name, std::vector<ComponentHandle>& v, const ComponentTypeInfo& type,
                            bool required) override;
    void Struct(const char* name, const std::function<void(Reflector&)>& body, bool required = false) override;
    void StructList(const char* name, const std::function<void(size_t)>& resize, const std::function<size_t()>& size,
                    const std::function<void(size_t, Reflector&)>& element, bool required = false) override;

    std::shared_ptr<const void>* KeptBeside() override { return &record_.beside.value; }

    using Reflector::Field;

private:
    template <class T>
    void Apply(const char* name, T& v);
    // The object a kept path names, or nullptr with the reason reported at the setting (or its
    // element `index` of a list).
    GameObject* Resolve(const RecordedSetting& s, const RecordedPath& p, size_t index) const;
    Component* ResolveComponent(const RecordedSetting& s, const RecordedPath& p, size_t index,
                                const ComponentTypeInfo& type) const;

    const SettingsRecord& record_;
    const ReferenceLookup& lookup_;
    std::vector<ContentError>& errors_;
    size_t scopeOffset_;
};

}  // namespace yf
