/*
 * Turns the JSON layers of one component into field values, in two passes driven by the
 * component's Reflect. The read pass converts plain values, checks the shape of references,
 * reports faults and, with a record attached, keeps accepted values and where they were written.
 * The resolve pass looks up the objects and components behind the paths. Fields start from Gather,
 * which lists a setting's values in layer order and notes its name, so unknown keys can be told
 * only once Reflect is done. Nested records and lists run child readers on inner layers.
 */
#include "platform/content/SettingsReader.h"

#include <algorithm>

#include "platform/content/ContentBuilder.h"
#include "platform/content/SettingCodec.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace yf {

using content::Json;

namespace {
bool IsPathOrNull(const Json& v) { return v.is_string() || v.is_null(); }
bool IsArray(const Json& v) { return v.is_array(); }

constexpr std::string_view kPathWhat = "an object path (a string) or null";
}  // namespace

SettingsReader::SettingsReader(Pass pass, const std::vector<SettingsLayer>& layers, std::string owner,
                               const ReferenceLookup& lookup, std::vector<ContentError>& errors)
    : pass_(pass), layers_(layers), owner_(std::move(owner)), lookup_(lookup), errors_(errors) {
    known_.reserve(kKnownReserve);
}

// Takes over a list made on the spot, as Struct and StructList do for their children. The list
// moves into ownLayers_ first and layers_ is set from there, so the other methods read layers_
// either way.
SettingsReader::SettingsReader(Pass pass, std::vector<SettingsLayer>&& layers, std::string owner,
                               const ReferenceLookup& lookup, std::vector<ContentError>& errors)
    : pass_(pass),
      ownLayers_(std::move(layers)),
      layers_(ownLayers_),
      owner_(std::move(owner)),
      lookup_(lookup),
      errors_(errors) {
    known_.reserve(kKnownReserve);
}

// A component entry's "type" and "enabled" belong to the entry and are not settings. Layers of
// nested records are made with componentEntry false, so there such a key counts as unknown unless
// the record asks for it.
bool SettingsReader::Taken(const SettingsLayer& layer, std::string_view key) const {
    if (layer.componentEntry && (key == "type" || key == "enabled")) return true;
    return std::find(known_.begin(), known_.end(), key) != known_.end();
}

// Does nothing without a record. A name already in the record is overwritten, so it holds one
// entry per setting.
void SettingsReader::Keep(const char* name, const Given& g, std::any value) {
    if (!record_) return;
    // Whatever was kept beside the record is dropped on each write, so it cannot outlive a change
    // of the settings.
    record_->beside.value.reset();
    RecordedSetting* s = record_->Find(name);
    if (!s) s = &record_->settings.emplace_back();
    // Called for its side effect: jsonPath stays empty until someone asks for it, and the move
    // below needs it filled.
    g.Path();
    // The record takes the path rather than a copy; asked for again, the given makes it anew.
    std::string path = std::move(g.jsonPath);
    // A moved-from string has no defined content, and Path() rebuilds only an empty one.
    g.jsonPath.clear();
    *s = {name, g.layer->file, std::move(path), std::move(value)};
}

// Anything but a string gives a default RecordedPath. The scope is kept as an index, 0 for a layer
// without one, so the path can be looked up later in another build.
RecordedPath SettingsReader::PathOf(const Json& v, const Given& g) const {
    if (!v.is_string()) return {};
    return {false, v.get<std::string>(), g.layer->scope ? g.layer->scope->index : 0};
}

void SettingsReader::Run(Component& component) {
    component.Reflect(*this);
    // Only after Reflect has asked for its settings does known_ hold their names, and only in the
    // read pass, or each fault would be listed twice.
    if (pass_ == Pass::READ) ReportUnknownKeys();
}

// Built on first use and then cached, so settings that are neither faulty nor recorded cost no
// path string.
const std::string& SettingsReader::Given::Path() const {
    if (jsonPath.empty()) jsonPath = content::Child(layer->jsonPath, name);
    return jsonPath;
}

// The results follow the order of layers_, and the callers let later ones win. They point into the
// layers and their JSON, so both must stay in place while a Given is used. The name is noted even
// when no layer gives it, as it is still a valid key.
std::vector<SettingsReader::Given> SettingsReader::Gather(const char* name) {
    std::vector<Given> out;
    known_.emplace_back(name);
    for (size_t i = 0; i < layers_.size(); ++i) {
        const Json& obj = *layers_[i].object;
        auto it = obj.find(name);
        if (it != obj.end()) out.push_back({&*it, &layers_[i], name, {}});
    }
    return out;
}

void SettingsReader::Report(const SettingsLayer& layer, const std::string& jsonPath, std::string message) const {
    errors_.push_back({layer.file ? *layer.file : std::string(), jsonPath, std::move(message)});
}

// A missing key has no path of its own, so the fault is placed at the first layer's object.
// Without layers there is no place to name and nothing is reported.
void SettingsReader::ReportMissing(const char* name) const {
    if (layers_.empty()) return;
    Report(layers_.front(), layers_.front().jsonPath,
           "missing required setting \"" + std::string(name) + "\" of " + owner_);
}

template <class T, class F>
void SettingsReader::ReadValue(const char* name, T& v, bool required, F convert) {
    // The resolve pass sets only references, and no one reads what it gathered.
    if (pass_ != Pass::READ) return;
    std::vector<Given> given = Gather(name);
    if (given.empty()) {
        if (required) ReportMissing(name);
        return;
    }
    const Given* applied = nullptr;
    // Every layer's value is converted, also one that a later layer replaces, so its faults are
    // reported too. With 1, then "x", the field ends as 1 and "x" is reported.
    for (const Given& g : given) {
        // A fresh value for each layer: a null template name decodes without writing to it, so it
        // must start empty to clear the template of an earlier layer.
        T value{};
        std::string why;
        if (convert(*g.value, value, why)) {
            v = std::move(value);
            applied = &g;
        } else {
            Report(*g.layer, g.Path(), why);
        }
    }
    // Kept once, after the loop, with the layer whose value won. Testing record_ here saves the
    // Store when there is nowhere to keep it.
    if (applied && record_) Keep(name, *applied, SettingCodec<T>::Store(v));
}

// The last layer that gives an array replaces the whole list. A layer with another shape is
// reported and leaves the earlier list standing.
template <class T, class F>
void SettingsReader::ReadList(const char* name, std::vector<T>& v, bool required, F convert) {
    if (pass_ != Pass::READ) return;
    std::vector<Given> given = Gather(name);
    if (given.empty()) {
        if (required) ReportMissing(name);
        return;
    }
    const Given* applied = nullptr;
    for (const Given& g : given) {
        if (!g.value->is_array()) {
            Report(*g.layer, g.Path(), content::Expected("an array", *g.value));
            continue;
        }
        std::vector<T> list;
        // An element that fails is left out, so later ones move up: from three with a bad second,
        // two remain. The fault still names index 1, the place in the content.
        for (size_t i = 0; i < g.value->size(); ++i) {
            T element{};
            std::string why;
            if (convert((*g.value)[i], element, why))
                list.push_back(std::move(element));
            else
                Report(*g.layer, content::Child(g.Path(), i), why);
        }
        v = std::move(list);
        applied = &g;
    }
    if (applied && record_) Keep(name, *applied, SettingCodec<std::vector<T>>::Store(v));
    // Looks at the JSON array and not the decoded list, so an array whose elements all failed gets
    // their faults but not this one as well.
    if (required && applied && applied->value->empty())
        Report(*applied->layer, applied->Path(),
               "required list \"" + std::string(name) + "\" of " + owner_ + " is empty");
}

template <class T>
void SettingsReader::ReadSetting(const char* name, T& v, bool required) {
    const DecodeContext context{name, owner_, required, lookup_};
    ReadValue(name, v, required, [&](const Json& j, T& out, std::string& why) {
        return SettingCodec<T>::Decode(j, out, why, context);
    });
}

// Overload resolution prefers this one for vectors as the more specialised template. The context
// says not required, so an empty string is a valid element; `required` itself goes to ReadList,
// which applies it to the list.
template <class E>
void SettingsReader::ReadSetting(const char* name, std::vector<E>& v, bool required) {
    const DecodeContext context{name, owner_, false, lookup_};
    ReadList(name, v, required, [&](const Json& j, E& out, std::string& why) {
        return SettingCodec<std::vector<E>>::Element::Decode(j, out, why, context);
    });
}

void SettingsReader::Field(const char* name, float& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, int& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, bool& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, std::string& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, Vector2& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, Vector3& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, Quaternion& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, Color& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, TemplateRef& v, bool required) { ReadSetting(name, v, required); }
void SettingsReader::Field(const char* name, std::vector<float>& v, bool required) {
    ReadSetting(name, v, required);
}
void SettingsReader::Field(const char* name, std::vector<Vector3>& v, bool required) {
    ReadSetting(name, v, required);
}
void SettingsReader::Field(const char* name, std::vector<std::string>& v, bool required) {
    ReadSetting(name, v, required);
}
void SettingsReader::Field(const char* name, std::vector<TemplateRef>& v, bool required) {
    ReadSetting(name, v, required);
}

// Finds the value that wins among those of a usable shape, so a misshapen later layer falls back
// to an earlier one. The pointer is into `given`, which must outlive it.
const SettingsReader::Given* SettingsReader::LastOf(const std::vector<Given>& given, bool (*shape)(const Json&)) const {
    for (auto it = given.rbegin(); it != given.rend(); ++it)
        if (shape(*it->value)) return &*it;
    return nullptr;
}

// Checks the shape only and needs no object tree, so a path to a missing object passes here and
// fails in ResolveObject.
void SettingsReader::CheckPath(const char* name, const std::vector<Given>& given, bool required) const {
    if (given.empty() && required) ReportMissing(name);
    for (const Given& g : given) {
        if (!IsPathOrNull(*g.value))
            Report(*g.layer, g.Path(), content::Expected(kPathWhat, *g.value));
        else if (required && g.value->is_null())
            Report(*g.layer, g.Path(),
                   "required setting \"" + std::string(name) + "\" of " + owner_ + " cannot be null");
    }
}

// `path` must be a string and the layer must have a scope, since both are dereferenced. The index
// only places the fault: kWhole means the setting itself, another value that element of its list.
GameObject* SettingsReader::ResolveObject(const Given& g, const Json& path, size_t index) const {
    std::string why;
    GameObject* o = lookup_.FindObject(*g.layer->scope, path.get_ref<const std::string&>(), why);
    if (!o) Report(*g.layer, index == kWhole ? g.Path() : content::Child(g.Path(), index), why);
    return o;
}

void SettingsReader::KeepPath(const char* name, const std::vector<Given>& given) {
    if (const Given* g = LastOf(given, IsPathOrNull)) Keep(name, *g, PathOf(*g->value, *g));
}

void SettingsReader::KeepPathList(const char* name, const std::vector<Given>& given) {
    const Given* g = LastOf(given, IsArray);
    if (!g || !record_) return;
    std::vector<RecordedPath> paths;
    paths.reserve(g->value->size());
    // Entries that are not strings are kept as default paths, so position i in the record is still
    // element i of the content.
    for (const Json& path : *g->value) paths.push_back(PathOf(path, *g));
    Keep(name, *g, std::move(paths));
}

// The two passes share the Gather call but not the work: reading checks and records the path
// without touching `v`, and resolving sets `v` without repeating the shape faults.
void SettingsReader::Field(const char* name, ObjectHandle& v, bool required) {
    references_ = true;
    std::vector<Given> given = Gather(name);
    if (pass_ == Pass::READ) {
        CheckPath(name, given, required);
        KeepPath(name, given);
        return;
    }
    const Given* g = LastOf(given, IsPathOrNull);
    if (!g) return;
    // From here the content decides, so a null or an unresolved path leaves an empty handle. When
    // no layer gives a usable value, the return above keeps the field's own.
    v = {};
    if (g->value->is_null()) return;
    if (GameObject* o = ResolveObject(*g, *g->value, kWhole)) v = o->handle();
}

// Reports a wrong shape in any layer, element by element. Null elements are allowed even in a
// required list; only the winning array being empty breaks the requirement.
void SettingsReader::CheckPathList(const char* name, const std::vector<Given>& given, bool required) const {
    if (given.empty() && required) ReportMissing(name);
    for (const Given& g : given) {
        if (!g.value->is_array()) {
            Report(*g.layer, g.Path(), content::Expected("an array of object paths", *g.value));
            continue;
        }
        for (size_t i = 0; i < g.value->size(); ++i)
            if (!IsPathOrNull((*g.value)[i]))
                Report(*g.layer, content::Child(g.Path(), i), content::Expected(kPathWhat, (*g.value)[i]));
    }
    if (const Given* last = LastOf(given, IsArray); required && last && last->value->empty())
        Report(*last->layer, last->Path(),
               "required list \"" + std::string(name) + "\" of " + owner_ + " is empty");
}

void SettingsReader::Field(const char* name, std::vector<ObjectHandle>& v, bool required) {
    references_ = true;
    std::vector<Given> given = Gather(name);
    if (pass_ == Pass::READ) {
        CheckPathList(name, given, required);
        KeepPathList(name, given);
        return;
    }
    const Given* g = LastOf(given, IsArray);
    if (!g) return;
    // Sized in full before resolving: for ["A", null, "B"] the handle of B lands at index 2 and
    // index 1 stays empty.
    v.assign(g->value->size(), ObjectHandle{});
    for (size_t i = 0; i < g->value->size(); ++i) {
        const Json& path = (*g->value)[i];
        if (!path.is_string()) continue;
        if (GameObject* o = ResolveObject(*g, path, i)) v[i] = o->handle();
    }
}

// With several matching components on one object, the first in its component order is taken.
// SettingsApplier uses this too, so both ways of resolving pick the same one.
Component* FirstOfType(const GameObject& o, const ComponentTypeInfo& type) {
    for (auto& c : o.components())
        if (type.matches(*c)) return c.get();
    return nullptr;
}

namespace {
std::string NoComponent(const Json& path, const ComponentTypeInfo& type) {
    return "object " + content::Describe(path) + " has no " + std::string(type.name) + " component";
}
}  // namespace

// Reports at most one fault for a path: a missing object is told by ResolveObject, and the
// component is looked for only when the object exists.
Component* SettingsReader::ResolveComponent(const Given& g, const Json& path, size_t index,
                                            const ComponentTypeInfo& type) const {
    GameObject* o = ResolveObject(g, path, index);
    if (!o) return nullptr;
    Component* c = FirstOfType(*o, type);
    if (!c) Report(*g.layer, index == kWhole ? g.Path() : content::Child(g.Path(), index), NoComponent(path, type));
    return c;
}

void SettingsReader::ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo& type,
                                    bool required) {
    references_ = true;
    std::vector<Given> given = Gather(name);
    if (pass_ == Pass::READ) {
        CheckPath(name, given, required);
        KeepPath(name, given);
        return;
    }
    const Given* g = LastOf(given, IsPathOrNull);
    if (!g) return;
    v = {};
    if (g->value->is_null()) return;
    if (Component* c = ResolveComponent(*g, *g->value, kWhole, type)) v = c->handle();
}

void SettingsReader::ComponentListField(const char* name, std::vector<ComponentHandle>& v,
                                        const ComponentTypeInfo& type, bool required) {
    references_ = true;
    std::vector<Given> given = Gather(name);
    if (pass_ == Pass::READ) {
        CheckPathList(name, given, required);
        KeepPathList(name, given);
        return;
    }
    const Given* g = LastOf(given, IsArray);
    if (!g) return;
    v.assign(g->value->size(), ComponentHandle{});
    for (size_t i = 0; i < g->value->size(); ++i) {
        const Json& path = (*g->value)[i];
        if (!path.is_string()) continue;
        if (Component* c = ResolveComponent(*g, path, i, type)) v[i] = c->handle();
    }
}

// Runs `body` once, on a child reader that sees the inner objects of all layers together. With
// {"a":1,"b":2} and then {"b":3}, the members end as a = 1 and b = 3.
void SettingsReader::Struct(const char* name, const std::function<void(Reflector&)>& body, bool required) {
    std::vector<Given> given = Gather(name);
    if (pass_ == Pass::READ && given.empty() && required) ReportMissing(name);
    // Records merge: each layer that gives the record sets only the members it names.
    std::vector<SettingsLayer> inner;
    for (const Given& g : given) {
        if (!g.value->is_object()) {
            if (pass_ == Pass::READ) Report(*g.layer, g.Path(), content::Expected("an object", *g.value));
            continue;
        }
        inner.push_back({g.value, g.layer->file, g.Path(), g.layer->scope, false});
    }
    // Without a usable object `body` is not run, so the members keep their values.
    if (inner.empty()) return;
    SettingsRecord kept;
    // The merged record is kept under the path of the last layer that gave an object. One exists,
    // as `inner` is not empty here.
    const Given* last = nullptr;
    for (const Given& g : given)
        if (g.value->is_object()) last = &g;
    SettingsReader child(pass_, std::move(inner), owner_ + "." + name, lookup_, errors_);
    // The child writes straight into `kept`, so `body` must finish before the record is moved into
    // the outer one.
    if (record_) child.record_ = &kept;
    body(child);
    // A reference at any depth marks the outer readers as well.
    references_ = references_ || child.references_;
    // The child knows its valid keys only after `body` has asked for them.
    if (pass_ == Pass::READ) child.ReportUnknownKeys();
    if (pass_ == Pass::READ) Keep(name, *last, std::move(kept));
}

// Reading sizes the list and fills its elements, layer by layer; resolving walks only the winning
// array and leaves the size alone.
void SettingsReader::StructList(const char* name, const std::function<void(size_t)>& resize,
                                const std::function<size_t()>& size,
                                const std::function<void(size_t, Reflector&)>& element, bool required) {
    std::vector<Given> given = Gather(name);
    std::string owner = owner_ + "." + name;
    std::vector<SettingsRecord> kept;
    auto visit = [&](const Given& g, size_t i) {
        const Json& e = (*g.value)[i];
        // A faulty element is skipped but keeps its place, with default values and an empty
        // record, so later indexes still match the content.
        if (!e.is_object()) {
            if (pass_ == Pass::READ) Report(*g.layer, content::Child(g.Path(), i), content::Expected("an object", e));
            return;
        }
        SettingsLayer layer{&e, g.layer->file, content::Child(g.Path(), i), g.layer->scope, false};
        SettingsReader child(pass_, {layer}, owner, lookup_, errors_);
        // `kept` is empty when resolving or when nothing is recorded, and the child then records
        // nothing.
        if (record_ && i < kept.size()) child.record_ = &kept[i];
        element(i, child);
        references_ = references_ || child.references_;
        if (pass_ == Pass::READ) child.ReportUnknownKeys();
    };
    if (pass_ == Pass::RESOLVE) {
        // The read pass sized the list from this same layer.
        const Given* g = LastOf(given, IsArray);
        if (!g) return;
        // The smaller count keeps the index inside both the JSON array and the list as it is now.
        size_t n = std::min(g->value->size(), size());
        for (size_t i = 0; i < n; ++i) visit(*g, i);
        return;
    }
    if (given.empty() && required) ReportMissing(name);
    const Given* applied = nullptr;
    for (const Given& g : given) {
        if (!g.value->is_array()) {
            Report(*g.layer, g.Path(), content::Expected("an array of objects", *g.value));
            continue;
        }
        // A list replaces the one before it as a whole: no element keeps values from an earlier layer.
        resize(0);
        resize(g.value->size());
        // Must come before the visits, as the children write into these records. New ones also
        // drop what an earlier layer's elements had kept.
        kept.assign(record_ ? g.value->size() : 0, SettingsRecord{});
        for (size_t i = 0; i < g.value->size(); ++i) visit(g, i);
        applied = &g;
    }
    // One entry holds the records of the winning layer's elements, in content order.
    if (applied) Keep(name, *applied, std::move(kept));
    if (required && applied && applied->value->empty())
        Report(*applied->layer, applied->Path(),
               "required list \"" + std::string(name) + "\" of " + owner_ + " is empty");
}

// Faults are taken in the read pass only, so a check that runs in both passes reports once, and
// only when a layer gives a place to name.
bool SettingsReader::TakesFaults() const { return pass_ == Pass::READ && !layers_.empty(); }

// Places a fault at the last layer that names the setting, since its value is meant to win. If
// none does, the value did not come from the content, and the first layer's object is named.
void SettingsReader::Invalid(const char* name, const std::string& message) {
    if (!TakesFaults()) return;
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (it->object->contains(name)) {
            Report(*it, content::Child(it->jsonPath, name), message);
            return;
        }
    Report(layers_.front(), layers_.front().jsonPath, message);
}

// Goes through each layer by itself, so a misspelt key in two layers is reported at both places.
// The suggestion is drawn from known_, the names asked for so far.
void SettingsReader::ReportUnknownKeys() const {
    for (size_t i = 0; i < layers_.size(); ++i) {
        for (auto& [key, value] : layers_[i].object->items()) {
            if (Taken(layers_[i], key)) continue;
            std::string message = "unknown setting " + content::QuoteName(key) + " for " + owner_;
            std::string near = content::Suggest(key, known_);
            if (!near.empty()) message += " (did you mean \"" + near + "\"?)";
            errors_.push_back({layers_[i].file ? *layers_[i].file : std::string(),
                               content::Child(layers_[i].jsonPath, key), message});
        }
    }
}

}  // namespace yf
