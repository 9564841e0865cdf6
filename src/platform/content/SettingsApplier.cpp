/*
 * Fills a component's fields from a prepared record as Reflect asks for them by name. A name the
 * record lacks leaves its field untouched. Plain values go through their codec, while object and
 * component paths are looked up through Resolve, which adds a content error when it finds nothing.
 * Nested records get child appliers that share the lookup, error list and scope offset.
 */
#include "platform/content/SettingsApplier.h"

#include "platform/content/ContentBuilder.h"
#include "platform/content/SettingCodec.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace yf {

template <class T>
void SettingsApplier::Apply(const char* name, T& v) {
    // Load dereferences the any_cast result unchecked, so the kept value must have exactly the
    // type the codec stores for T. An int kept for a float field would give a null pointer.
    if (const RecordedSetting* s = record_.Find(name)) SettingCodec<T>::Load(s->value, v, lookup_);
}

namespace {
// Where a kept setting was written, or its element `index` (kWhole: the setting itself). Only
// made for a fault: resolving a list of paths builds no strings.
constexpr size_t kWhole = static_cast<size_t>(-1);
std::string PathAt(const RecordedSetting& s, size_t index) {
    return index == kWhole ? s.jsonPath : content::Child(s.jsonPath, index);
}
}  // namespace

GameObject* SettingsApplier::Resolve(const RecordedSetting& s, const RecordedPath& p, size_t index) const {
    std::string why;
    // The recorded index counts from the start of the record's own build. With an offset of 3, a
    // path recorded in scope 1 is looked up in scope 4.
    const BuildScope* scope = lookup_.ScopeAt(p.scope + scopeOffset_);
    GameObject* o = scope ? lookup_.FindObject(*scope, p.path, why) : nullptr;
    if (!o) errors_.push_back({s.file ? *s.file : std::string(), PathAt(s, index), why});
    return o;
}

// Returns nullptr with one error, either from Resolve for a missing object or from here for an
// object without the component.
Component* SettingsApplier::ResolveComponent(const RecordedSetting& s, const RecordedPath& p, size_t index,
                                             const ComponentTypeInfo& type) const {
    GameObject* o = Resolve(s, p, index);
    if (!o) return nullptr;
    Component* c = FirstOfType(*o, type);
    if (!c)
        errors_.push_back({s.file ? *s.file : std::string(), PathAt(s, index),
                           "object " + content::Describe(content::Json(p.path)) + " has no " + std::string(type.name) +
                               " component"});
    return c;
}

void SettingsApplier::Field(const char* name, ObjectHandle& v, bool) {
    const RecordedSetting* s = record_.Find(name);
    if (!s) return;
    const auto& p = *std::any_cast<RecordedPath>(&s->value);
    // Cleared before the lookup, so both a null path and a failed one leave an empty handle and
    // not the field's default.
    v = {};
    if (p.null) return;
    if (GameObject* o = Resolve(*s, p, kWhole)) v = o->handle();
}

void SettingsApplier::Field(const char* name, std::vector<ObjectHandle>& v, bool) {
    const RecordedSetting* s = record_.Find(name);
    if (!s) return;
    const auto& paths = *std::any_cast<std::vector<RecordedPath>>(&s->value);
    // One handle per path, empty at first: null and unresolved entries keep their place and later
    // indexes still match the content.
    v.assign(paths.size(), ObjectHandle{});
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].null) continue;
        if (GameObject* o = Resolve(*s, paths[i], i)) v[i] = o->handle();
    }
}

void SettingsApplier::ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo& type, bool) {
    const RecordedSetting* s = record_.Find(name);
    if (!s) return;
    const auto& p = *std::any_cast<RecordedPath>(&s->value);
    v = {};
    if (p.null) return;
    if (Component* c = ResolveComponent(*s, p, kWhole, type)) v = c->handle();
}

void SettingsApplier::ComponentListField(const char* name, std::vector<ComponentHandle>& v,
                                         const ComponentTypeInfo& type, bool) {
    const RecordedSetting* s = record_.Find(name);
    if (!s) return;
    const auto& paths = *std::any_cast<std::vector<RecordedPath>>(&s->value);
    v.assign(paths.size(), ComponentHandle{});
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].null) continue;
        if (Component* c = ResolveComponent(*s, paths[i], i, type)) v[i] = c->handle();
    }
}

// The kept value is a whole SettingsRecord, and `body` reflects its members against that record
// instead of the outer one.
void SettingsApplier::Struct(const char* name, const std::function<void(Reflector&)>& body, bool) {
    const RecordedSetting* s = record_.Find(name);
    if (!s) return;
    SettingsApplier child(*std::any_cast<SettingsRecord>(&s->value), lookup_, errors_, scopeOffset_);
    body(child);
}

void SettingsApplier::StructList(const char* name, const std::function<void(size_t)>& resize,
                                 const std::function<size_t()>&, const std::function<void(size_t, Reflector&)>& element,
                                 bool) {
    const RecordedSetting* s = record_.Find(name);
    if (!s) return;
    const auto& elements = *std::any_cast<std::vector<SettingsRecord>>(&s->value);
    // A list replaces the one before it as a whole, as reading it does.
    resize(0);
    // Going through zero gives elements without old values, so members missing from an element's
    // record keep their defaults.
    resize(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        SettingsApplier child(elements[i], lookup_, errors_, scopeOffset_);
        element(i, child);
    }
}

}  // namespace yf
