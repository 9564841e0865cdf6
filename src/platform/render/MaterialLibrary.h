#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"

namespace yf {

// The shared material assets by name. Renderers hold them by shared pointer and copy them into
// their own instances before any write, so an asset changes only when content replaces it. The
// engine keeps one library across scene loads.
class MaterialLibrary {
public:
    // Adds the asset under `name` (its name becomes `name`), replacing one of that name;
    // renderers that already hold the old asset keep it.
    std::shared_ptr<Material> Add(std::string name, Material material);
    // The asset, or null.
    std::shared_ptr<Material> Find(std::string_view name) const;
    bool Has(std::string_view name) const { return assets_.find(name) != assets_.end(); }
    size_t size() const { return assets_.size(); }
    std::vector<std::string> names() const;
    void Clear() { assets_.clear(); }

private:
    std::map<std::string, std::shared_ptr<Material>, std::less<>> assets_;
};

}  // namespace yf
