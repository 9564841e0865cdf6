#pragma once

#include <any>
#include <string>
#include <vector>

#include "platform/content/ContentJson.h"
#include "platform/content/SettingsReader.h"
#include "platform/content/SettingsRecord.h"

namespace yf {

// What decoding one setting may need besides its JSON value.
struct DecodeContext {
    const char* name;
    const std::string& owner;  // "Gun", "Gun.burst"
    // A list's elements are decoded as not required.
    bool required;
    const ReferenceLookup& lookup;
};

// How a value kept in a settings record goes back into a field: most types are kept as they are.
template <class T>
struct KeptAsIs {
    static std::any Store(const T& v) { return v; }
    static void Load(const std::any& kept, T& v, const ReferenceLookup&) { v = *std::any_cast<T>(&kept); }
};

// Everything the loader knows about one plain field type: `Decode` turns a JSON value into it (or
// says why not, with the message the author reads), `Store` keeps a checked value in a settings
// record and `Load` puts a kept value into a field of a new build. A list of E decodes each
// element as E does. A new field type gets its codec here; the reader and the applier use it.
template <class T>
struct SettingCodec;

template <>
struct SettingCodec<float> : KeptAsIs<float> {
    static bool Decode(const content::Json& j, float& out, std::string& why, const DecodeContext&) {
        return content::ToFloat(j, out, why);
    }
};

template <>
struct SettingCodec<int> : KeptAsIs<int> {
    static bool Decode(const content::Json& j, int& out, std::string& why, const DecodeContext&) {
        return content::ToInt(j, out, why);
    }
};

template <>
struct SettingCodec<bool> : KeptAsIs<bool> {
    static bool Decode(const content::Json& j, bool& out, std::string& why, const DecodeContext&) {
        if (!j.is_boolean()) {
            why = content::Expected("true or false", j);
            return false;
        }
        out = j.get<bool>();
        return true;
    }
};

template <>
struct SettingCodec<std::string> : KeptAsIs<std::string> {
    static bool Decode(const content::Json& j, std::string& out, std::string& why, const DecodeContext& c) {
        if (!j.is_string()) {
            why = content::Expected("a string", j);
            return false;
        }
        out = j.get<std::string>();
        if (!c.required || !out.empty()) return true;
        why = "required setting \"" + std::string(c.name) + "\" of " + c.owner + " is empty";
        return false;
    }
};

template <>
struct SettingCodec<Vector2> : KeptAsIs<Vector2> {
    static bool Decode(const content::Json& j, Vector2& out, std::string& why, const DecodeContext&) {
        return content::ToVector2(j, out, why);
    }
};

template <>
struct SettingCodec<Vector3> : KeptAsIs<Vector3> {
    static bool Decode(const content::Json& j, Vector3& out, std::string& why, const DecodeContext&) {
        return content::ToVector3(j, out, why);
    }
};

// Euler angles in degrees in content.
template <>
struct SettingCodec<Quaternion> : KeptAsIs<Quaternion> {
    static bool Decode(const content::Json& j, Quaternion& out, std::string& why, const DecodeContext&) {
        Vector3 euler;
        if (!content::ToVector3(j, euler, why)) {
            if (why.starts_with("expected")) why = content::Expected("Euler angles in degrees [x, y, z]", j);
            return false;
        }
        out = Quaternion::Euler(euler);
        return true;
    }
};

template <>
struct SettingCodec<Color> : KeptAsIs<Color> {
    static bool Decode(const content::Json& j, Color& out, std::string& why, const DecodeContext&) {
        return content::ToColor(j, out, why);
    }
};

// A template by name; null for none, unless required. Kept by name (see RecordedTemplate).
template <>
struct SettingCodec<TemplateRef> {
    static bool Decode(const content::Json& j, TemplateRef& out, std::string& why, const DecodeContext& c) {
        if (j.is_null()) {
            if (!c.required) return true;
            why = "required setting \"" + std::string(c.name) + "\" of " + c.owner + " cannot be null";
            return false;
        }
        if (!j.is_string()) {
            why = content::Expected("a template name (a string) or null", j);
            return false;
        }
        std::optional<TemplateRef> found = c.lookup.FindTemplate(j.get_ref<const std::string&>());
        if (!found) {
            why = "unknown template " + content::Describe(j);
            return false;
        }
        out = *found;
        return true;
    }
    static RecordedTemplate Keep(const TemplateRef& v) { return {v ? v.tpl->name() : std::string()}; }
    static TemplateRef Find(const RecordedTemplate& r, const ReferenceLookup& lookup) {
        if (r.name.empty()) return {};
        return lookup.FindTemplate(r.name).value_or(TemplateRef{});
    }
    static std::any Store(const TemplateRef& v) { return Keep(v); }
    static void Load(const std::any& kept, TemplateRef& v, const ReferenceLookup& lookup) {
        v = Find(*std::any_cast<RecordedTemplate>(&kept), lookup);
    }
};

template <class E>
struct SettingCodec<std::vector<E>> : KeptAsIs<std::vector<E>> {
    using Element = SettingCodec<E>;
};

template <>
struct SettingCodec<std::vector<TemplateRef>> {
    using Element = SettingCodec<TemplateRef>;
    static std::any Store(const std::vector<TemplateRef>& v) {
        std::vector<RecordedTemplate> out;
        out.reserve(v.size());
        for (const TemplateRef& t : v) out.push_back(Element::Keep(t));
        return out;
    }
    static void Load(const std::any& kept, std::vector<TemplateRef>& v, const ReferenceLookup& lookup) {
        const auto& names = *std::any_cast<std::vector<RecordedTemplate>>(&kept);
        v.clear();
        v.reserve(names.size());
        for (const RecordedTemplate& r : names) v.push_back(Element::Find(r, lookup));
    }
};

}  // namespace yf
