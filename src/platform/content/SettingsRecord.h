#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yf {

// An object path as a checked setting gives it, and the build scope it is resolved in (the
// index of that scope in its build, the same in every build of one template or scene).
struct RecordedPath {
    bool null = true;
    std::string path;
    size_t scope = 0;
};

// A template named by a setting; empty for null. Kept by name, not as a reference: records live
// in the library, and a reference held there would keep the library alive forever.
struct RecordedTemplate {
    std::string name;
};

// One setting as the content gives it after every layer was read and checked: the value that
// wins, in the type its codec keeps, and where it was written.
struct RecordedSetting {
    std::string name;
    const std::string* file = nullptr;
    std::string jsonPath;
    // The field's own type for plain values; RecordedTemplate (or a vector of them) for templates;
    // RecordedPath (or a vector) for object and component references; SettingsRecord for a
    // nested record and std::vector<SettingsRecord> for a list of them.
    std::any value;
};

// The settings of one component (or nested record), read and checked once when content loads:
// builds apply it without reading JSON again. A setting the content does not give is absent.
// What a component kept beside a record once it applied it (see Reflector::KeptBeside). A copy,
// a move or an assignment starts empty: the record it lands in may be changed before it is applied.
struct KeptBesideSlot {
    mutable std::shared_ptr<const void> value;

    KeptBesideSlot() = default;
    // noexcept, so a vector of records still moves them when it grows.
    KeptBesideSlot(const KeptBesideSlot&) noexcept {}
    KeptBesideSlot& operator=(const KeptBesideSlot&) noexcept {
        value.reset();
        return *this;
    }
};

struct SettingsRecord {
    std::vector<RecordedSetting> settings;
    KeptBesideSlot beside;

    const RecordedSetting* Find(std::string_view name) const {
        for (const RecordedSetting& s : settings)
            if (s.name == name) return &s;
        return nullptr;
    }
    RecordedSetting* Find(std::string_view name) {
        for (RecordedSetting& s : settings)
            if (s.name == name) return &s;
        return nullptr;
    }
    // The value as type T, or nullptr when not given or of another type.
    template <class T>
    const T* Get(std::string_view name) const {
        const RecordedSetting* s = Find(name);
        return s ? std::any_cast<T>(&s->value) : nullptr;
    }
    // A copy whose object paths, nested records included, name scopes `by` places later: the
    // record of a template as the build of a file that places it keeps it, where that
    // template's scopes come after the ones made before it.
    SettingsRecord WithScopesShifted(size_t by) const;
};

// A component's record in build order, with its type so a build can tell it applies, and
// whether its object was active in the built tree (which a scene-wide find skips otherwise).
struct ComponentSettings {
    std::string type;
    bool active = true;
    SettingsRecord record;
    // A component of a template placed in the build shares that template's kept record instead
    // of a copy: then `record` is empty, and the paths in `shared` name scopes `scopeOffset`
    // places earlier than this build's (the template's scopes come after the ones made before it).
    const SettingsRecord* shared = nullptr;
    size_t scopeOffset = 0;

    const SettingsRecord& kept() const { return shared ? *shared : record; }
    // Makes `record` the component's own copy, its paths naming this build's scopes.
    void Own() {
        if (!shared) return;
        record = shared->WithScopesShifted(scopeOffset);
        shared = nullptr;
        scopeOffset = 0;
    }
};

}  // namespace yf
