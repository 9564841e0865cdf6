/*
 * Acts as the visitor a component's Reflect is called with: each field arrives by name and
 * reference, is turned into text and is appended as a row. Rows keep the order in which Reflect
 * names the fields. Nested records are read by a second lister with a longer prefix, whose rows
 * are then moved into the outer one. The helpers at the top give single values and list elements
 * the same wording.
 */
#include "platform/window/editor/SettingsLister.h"

#include <cstdio>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

namespace {

// %g keeps up to six significant digits and drops trailing zeros: 2.50 shows as 2.5.
std::string Number(float v) {
    char text[32];
    // Adding 0 turns -0 into 0.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v + 0.0f));
    return text;
}

std::string Numbers(std::initializer_list<float> values) {
    std::string out = "(";
    // A size over 1 means something follows the bracket already, so {1, 0.5} gives "(1, 0.5)".
    for (float v : values) out += (out.size() > 1 ? ", " : "") + Number(v);
    return out + ")";
}

// Tells a reference that was not set ("none") from one whose object can't be found ("missing").
std::string ObjectName(const ObjectHandle& h) {
    if (h.IsEmpty()) return "none";
    const GameObject* o = h.Get();
    return o ? o->name() : "missing";
}

// The object half of the handle decides "none". "missing" covers an object or a component that no
// longer resolves.
std::string ComponentName(const ComponentHandle& h) {
    if (h.object.IsEmpty()) return "none";
    const Component* c = h.Get();
    return c ? std::string(c->TypeName()) + " on " + c->gameObject().name() : "missing";
}

std::string TemplateName(const TemplateRef& t) { return t ? t.tpl->name() : "none"; }

// "[a, b, c]", the first few of a long list and its length.
template <class T, class F>
std::string ListText(const std::vector<T>& items, F text) {
    // Ten items give the first eight and then ", ... 10 in all"; eight or fewer are shown whole,
    // and an empty list is "[]".
    std::string out = "[";
    for (size_t i = 0; i < items.size() && i < SettingsLister::kMaxListItems; ++i)
        out += (i ? ", " : "") + text(items[i]);
    if (items.size() > SettingsLister::kMaxListItems) out += ", ... " + std::to_string(items.size()) + " in all";
    return out + "]";
}

}  // namespace

// Reflect takes the fields by mutable reference, so the component can't be const here, though the
// lister only reads them.
std::vector<SettingsLister::Row> SettingsLister::List(Component& component) {
    SettingsLister lister;
    component.Reflect(lister);
    // rows_ is a member of the local and not the local itself, so without the move it would be
    // copied.
    return std::move(lister.rows_);
}

// The one place where the prefix is joined to a field's own name.
void SettingsLister::Add(const char* name, std::string value) { rows_.push_back({prefix_ + name, std::move(value)}); }

void SettingsLister::Field(const char* name, float& v, bool) { Add(name, Number(v)); }
void SettingsLister::Field(const char* name, int& v, bool) { Add(name, std::to_string(v)); }
void SettingsLister::Field(const char* name, bool& v, bool) { Add(name, v ? "true" : "false"); }
// The quotes make an empty string visible and set text apart from words such as none or true.
void SettingsLister::Field(const char* name, std::string& v, bool) { Add(name, "\"" + v + "\""); }
void SettingsLister::Field(const char* name, Vector2& v, bool) { Add(name, Numbers({v.x, v.y})); }
void SettingsLister::Field(const char* name, Vector3& v, bool) { Add(name, Numbers({v.x, v.y, v.z})); }
// Shown as Euler angles, which a reader can follow more easily than four quaternion parts.
void SettingsLister::Field(const char* name, Quaternion& v, bool) {
    const Vector3 e = v.eulerAngles();
    Add(name, Numbers({e.x, e.y, e.z}));
}
void SettingsLister::Field(const char* name, Color& v, bool) { Add(name, Numbers({v.r, v.g, v.b, v.a})); }
void SettingsLister::Field(const char* name, std::vector<float>& v, bool) { Add(name, ListText(v, Number)); }
void SettingsLister::Field(const char* name, std::vector<Vector3>& v, bool) {
    Add(name, ListText(v, [](Vector3 p) { return Numbers({p.x, p.y, p.z}); }));
}
void SettingsLister::Field(const char* name, std::vector<std::string>& v, bool) {
    Add(name, ListText(v, [](const std::string& s) { return "\"" + s + "\""; }));
}
void SettingsLister::Field(const char* name, ObjectHandle& v, bool) { Add(name, ObjectName(v)); }
void SettingsLister::Field(const char* name, std::vector<ObjectHandle>& v, bool) { Add(name, ListText(v, ObjectName)); }
void SettingsLister::Field(const char* name, TemplateRef& v, bool) { Add(name, TemplateName(v)); }
void SettingsLister::Field(const char* name, std::vector<TemplateRef>& v, bool) { Add(name, ListText(v, TemplateName)); }
void SettingsLister::ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo&, bool) {
    Add(name, ComponentName(v));
}
void SettingsLister::ComponentListField(const char* name, std::vector<ComponentHandle>& v, const ComponentTypeInfo&,
                                        bool) {
    Add(name, ListText(v, ComponentName));
}

// With an empty prefix, a record "path" holding "width" gives the row "path.width"; deeper records
// lengthen the prefix in the same way.
void SettingsLister::Struct(const char* name, const std::function<void(Reflector&)>& body, bool) {
    SettingsLister nested(prefix_ + name + ".");
    body(nested);
    for (Row& row : nested.rows_) rows_.push_back(std::move(row));
}

// The resize callback is left unnamed and uncalled, so listing can't change the component's list.
void SettingsLister::StructList(const char* name, const std::function<void(size_t)>&,
                                const std::function<size_t()>& size, const std::function<void(size_t, Reflector&)>& element,
                                bool) {
    const size_t count = size();
    // An empty list has no elements to make rows, so this one keeps it from vanishing from the
    // inspector.
    if (count == 0) Add(name, "[]");
    for (size_t i = 0; i < count && i < kMaxListItems; ++i) {
        // Element 2 of "points" gets the prefix "points[2].", so the fields of different elements
        // stay apart.
        SettingsLister nested(prefix_ + name + "[" + std::to_string(i) + "].");
        element(i, nested);
        for (Row& row : nested.rows_) rows_.push_back(std::move(row));
    }
    // For 12 elements the rows of the first eight are followed by one under the list's own name,
    // "12 in all".
    if (count > kMaxListItems) Add(name, std::to_string(count) + " in all");
}

}  // namespace yf
