/*
 * Keeps a run's setting overrides in a plain list and writes them into a copy of a scene's records
 * on request. Set holds one entry per build index, type and field, so Find and Apply meet no
 * duplicates.
 */
#include "platform/content/SettingOverrides.h"

namespace yf {

void SettingOverrides::Set(size_t buildIndex, std::string_view type, std::string_view field, std::any value) {
    for (Entry& e : entries_)
        if (e.buildIndex == buildIndex && e.type == type && e.field == field) {
            e.value = std::move(value);
            return;
        }
    entries_.push_back({buildIndex, std::string(type), std::string(field), std::move(value)});
}

const std::any* SettingOverrides::Find(size_t buildIndex, std::string_view type, std::string_view field) const {
    for (const Entry& e : entries_)
        if (e.buildIndex == buildIndex && e.type == type && e.field == field) return &e.value;
    return nullptr;
}

// The result refers to `records` or `scratch`, so the one returned must outlive its use. An
// override whose type has no active component changes nothing.
const std::vector<ComponentSettings>& SettingOverrides::Apply(size_t buildIndex,
                                                              const std::vector<ComponentSettings>& records,
                                                              std::vector<ComponentSettings>& scratch) const {
    bool any = false;
    for (const Entry& e : entries_) any = any || e.buildIndex == buildIndex;
    if (!any) return records;
    scratch = records;
    for (const Entry& e : entries_) {
        if (e.buildIndex != buildIndex) continue;
        // The first active component of the type, as a scene-wide find meets it.
        for (ComponentSettings& c : scratch) {
            if (!c.active || c.type != e.type) continue;
            c.Own();
            // A setting already in the record keeps its file and path and gets a new value; one
            // the content left out is added without a place.
            if (RecordedSetting* s = c.record.Find(e.field))
                s->value = e.value;
            else
                c.record.settings.push_back({e.field, nullptr, "", e.value});
            break;
        }
    }
    return scratch;
}

}  // namespace yf
