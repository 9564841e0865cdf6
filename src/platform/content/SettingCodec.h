#pragma once

#include <any>
#include <string>
#include <vector>

#include "platform/content/SettingsReader.h"
#include "platform/content/SettingsRecord.h"

namespace yf {

// How a checked value of one field type is kept in a settings record and put back into a field.
// Most types are kept as they are; a type that needs the build (a template reference) is kept by
// what names it. A new field type that needs more than a copy gets its own specialisation here.
template <class T>
struct SettingCodec {
    static std::any Store(const T& v) { return v; }
    static void Load(const std::any& kept, T& v, const ReferenceLookup&) { v = *std::any_cast<T>(&kept); }
};

template <>
struct SettingCodec<TemplateRef> {
    static std::any Store(const TemplateRef& v) { return RecordedTemplate{v ? v.tpl->name() : std::string()}; }
    static TemplateRef Find(const RecordedTemplate& r, const ReferenceLookup& lookup) {
        if (r.name.empty()) return {};
        return lookup.FindTemplate(r.name).value_or(TemplateRef{});
    }
    static void Load(const std::any& kept, TemplateRef& v, const ReferenceLookup& lookup) {
        v = Find(*std::any_cast<RecordedTemplate>(&kept), lookup);
    }
};

template <>
struct SettingCodec<std::vector<TemplateRef>> {
    static std::any Store(const std::vector<TemplateRef>& v) {
        std::vector<RecordedTemplate> out;
        out.reserve(v.size());
        for (const TemplateRef& t : v) out.push_back({t ? t.tpl->name() : std::string()});
        return out;
    }
    static void Load(const std::any& kept, std::vector<TemplateRef>& v, const ReferenceLookup& lookup) {
        const auto& names = *std::any_cast<std::vector<RecordedTemplate>>(&kept);
        v.clear();
        v.reserve(names.size());
        for (const RecordedTemplate& r : names) v.push_back(SettingCodec<TemplateRef>::Find(r, lookup));
    }
};

}  // namespace yf
