#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/SettingsRecord.h"

namespace yf {

// Settings one run writes over its scenes' checked records before they are built, kept in the
// run state (`runState().Get<SettingOverrides>()`): the library stays as the content gave it, so
// other engines that share it build the content's values. An override names the component a
// scene-wide find would meet first (as ContentLibrary::FindSceneSetting does) and wins over the
// content's value, or gives one the content left out, in every build of that scene in the run.
class SettingOverrides {
public:
    // The value in the type its field's codec keeps (a plain field's own type, an int for an int).
    void Set(size_t buildIndex, std::string_view type, std::string_view field, std::any value);
    // The override of that setting, or nullptr.
    const std::any* Find(size_t buildIndex, std::string_view type, std::string_view field) const;

    // The scene's records with this run's overrides written in: `records` itself when none
    // applies, else `scratch` filled with a copy.
    const std::vector<ComponentSettings>& Apply(size_t buildIndex, const std::vector<ComponentSettings>& records,
                                                std::vector<ComponentSettings>& scratch) const;

private:
    struct Entry {
        size_t buildIndex;
        std::string type;
        std::string field;
        std::any value;
    };
    std::vector<Entry> entries_;
};

}  // namespace yf
