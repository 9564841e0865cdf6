#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace yf {

// The component types content files may name, with a factory each.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    void Register() {
        factories_[std::string(T::kTypeName)] = [] { return std::make_unique<T>(); };
    }
    bool Has(std::string_view name) const { return factories_.find(name) != factories_.end(); }
    // The factory of that type, valid while the registry lives unchanged; or nullptr.
    const Factory* Find(std::string_view name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : &it->second;
    }
    std::unique_ptr<Component> Make(std::string_view name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }
    // Ordered by name; looked up by any string view without making a string (every component a
    // build makes is found here by its type name).
    using Factories = std::map<std::string, Factory, std::less<>>;
    const Factories& all() const { return factories_; }

private:
    Factories factories_;
};

}  // namespace yf
