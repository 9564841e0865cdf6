#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

class Component;

// Identifies a component type for typed references: its name and a test.
struct ComponentTypeInfo {
    std::string_view name;
    bool (*matches)(const Component&);
};

template <class T>
const ComponentTypeInfo& TypeInfoOf() {
    static const ComponentTypeInfo info{T::kTypeName, [](const Component& c) {
                                            return dynamic_cast<const T*>(&c) != nullptr;
                                        }};
    return info;
}

// Visits a component's settings by name. The content loader reads JSON through it, checks types
// and references, and reports fields the component does not have; other visitors can list or
// write the settings. `required` marks a setting the content must give (for a list: a non-empty
// one).
class Reflector {
public:
    virtual ~Reflector() = default;

    virtual void Field(const char* name, float& v, bool required = false) = 0;
    virtual void Field(const char* name, int& v, bool required = false) = 0;
    virtual void Field(const char* name, bool& v, bool required = false) = 0;
    virtual void Field(const char* name, std::string& v, bool required = false) = 0;
    virtual void Field(const char* name, Vector2& v, bool required = false) = 0;
    virtual void Field(const char* name, Vector3& v, bool required = false) = 0;
    // Euler angles in degrees in content.
    virtual void Field(const char* name, Quaternion& v, bool required = false) = 0;
    virtual void Field(const char* name, Color& v, bool required = false) = 0;
    virtual void Field(const char* name, std::vector<float>& v, bool required = false) = 0;
    virtual void Field(const char* name, std::vector<Vector3>& v, bool required = false) = 0;
    virtual void Field(const char* name, std::vector<std::string>& v, bool required = false) = 0;
    // A scene object, by path inside the template or scene being built.
    virtual void Field(const char* name, ObjectHandle& v, bool required = false) = 0;
    virtual void Field(const char* name, std::vector<ObjectHandle>& v, bool required = false) = 0;
    // A template, by name.
    virtual void Field(const char* name, TemplateRef& v, bool required = false) = 0;
    virtual void Field(const char* name, std::vector<TemplateRef>& v, bool required = false) = 0;
    // A component of the given type on the object the path names.
    virtual void ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo& type,
                                bool required) = 0;
    virtual void ComponentListField(const char* name, std::vector<ComponentHandle>& v,
                                    const ComponentTypeInfo& type, bool required) = 0;
    // A nested record.
    virtual void Struct(const char* name, const std::function<void(Reflector&)>& body, bool required = false) = 0;
    // A list of nested records: `resize` sets the element count, `element` visits element i.
    virtual void StructList(const char* name, const std::function<void(size_t)>& resize,
                            const std::function<size_t()>& size,
                            const std::function<void(size_t, Reflector&)>& element, bool required = false) = 0;

    // A fault the component finds in a setting it has just read (an action name it does not know,
    // say). The content reader reports it at that setting with its file and JSON path; other
    // visitors ignore it.
    virtual void Invalid(const char* name, const std::string& message) {
        (void)name;
        (void)message;
    }
    // Whether Invalid reports anything here: a component may leave out a costly search for
    // faults when visited by one that ignores them (applying kept settings, listing them).
    virtual bool TakesFaults() const { return false; }
    // A slot kept beside the settings this visitor applies, the same slot each time those very
    // settings are applied again: a component may keep there what applying them to a fresh one
    // of its type gave, and copy it the next time. nullptr from visitors that keep none.
    virtual std::shared_ptr<const void>* KeptBeside() { return nullptr; }

    template <class T>
    void Field(const char* name, Ref<T>& v, bool required = false) {
        ComponentField(name, v.raw, TypeInfoOf<T>(), required);
    }
    template <class T>
    void Field(const char* name, std::vector<Ref<T>>& v, bool required = false) {
        std::vector<ComponentHandle> raw;
        for (auto& r : v) raw.push_back(r.raw);
        ComponentListField(name, raw, TypeInfoOf<T>(), required);
        v.resize(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) v[i].raw = raw[i];
    }
    // A list of records that have `void Reflect(Reflector&)`.
    template <class E>
    void List(const char* name, std::vector<E>& v, bool required = false) {
        StructList(
            name, [&](size_t n) { v.resize(n); }, [&] { return v.size(); },
            [&](size_t i, Reflector& r) { v[i].Reflect(r); }, required);
    }
};

}  // namespace yf

namespace yf {

// A visitor that passes over every setting: derive from it and override only the settings a
// tool or test needs to see.
class SettingsVisitor : public Reflector {
public:
    using Reflector::Field;
    void Field(const char*, float&, bool) override {}
    void Field(const char*, int&, bool) override {}
    void Field(const char*, bool&, bool) override {}
    void Field(const char*, std::string&, bool) override {}
    void Field(const char*, Vector2&, bool) override {}
    void Field(const char*, Vector3&, bool) override {}
    void Field(const char*, Quaternion&, bool) override {}
    void Field(const char*, Color&, bool) override {}
    void Field(const char*, std::vector<float>&, bool) override {}
    void Field(const char*, std::vector<Vector3>&, bool) override {}
    void Field(const char*, std::vector<std::string>&, bool) override {}
    void Field(const char*, ObjectHandle&, bool) override {}
    void Field(const char*, std::vector<ObjectHandle>&, bool) override {}
    void Field(const char*, TemplateRef&, bool) override {}
    void Field(const char*, std::vector<TemplateRef>&, bool) override {}
    void ComponentField(const char*, ComponentHandle&, const ComponentTypeInfo&, bool) override {}
    void ComponentListField(const char*, std::vector<ComponentHandle>&, const ComponentTypeInfo&, bool) override {}
    void Struct(const char*, const std::function<void(Reflector&)>&, bool) override {}
    void StructList(const char*, const std::function<void(size_t)>&, const std::function<size_t()>&,
                    const std::function<void(size_t, Reflector&)>&, bool) override {}
};

}  // namespace yf
