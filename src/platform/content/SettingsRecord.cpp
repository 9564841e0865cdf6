/*
 * Moves the scope index of every object path in a copy of a record, going down into nested
 * records; values of other types match no cast and stay as copied.
 */
#include "platform/content/SettingsRecord.h"

namespace yf {

SettingsRecord SettingsRecord::WithScopesShifted(size_t by) const {
    SettingsRecord out = *this;
    for (RecordedSetting& s : out.settings) {
        if (auto* p = std::any_cast<RecordedPath>(&s.value)) {
            // With `by` 5, a path in scope 2 now names scope 7.
            p->scope += by;
        } else if (auto* list = std::any_cast<std::vector<RecordedPath>>(&s.value)) {
            for (RecordedPath& q : *list) q.scope += by;
        } else if (auto* inner = std::any_cast<SettingsRecord>(&s.value)) {
            *inner = inner->WithScopesShifted(by);
        } else if (auto* records = std::any_cast<std::vector<SettingsRecord>>(&s.value)) {
            for (SettingsRecord& r : *records) r = r.WithScopesShifted(by);
        }
    }
    return out;
}

}  // namespace yf
