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
    bool Has(std::string_view name) const { return factories_.count(std::string(name)) != 0; }
    std::unique_ptr<Component> Make(std::string_view name) const {
        auto it = factories_.find(std::string(name));
        return it == factories_.end() ? nullptr : it->second();
    }
    const std::map<std::string, Factory>& all() const { return factories_; }

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace yf
