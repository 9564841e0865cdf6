/*
 * Keeps materials in a map ordered by name, so names() lists them sorted, and hands out shared
 * pointers that stay valid after an entry is replaced.
 */
#include "platform/render/MaterialLibrary.h"

namespace yf {

std::shared_ptr<Material> MaterialLibrary::Add(std::string name, Material material) {
    // Copies the name, since it is still needed as the key below.
    material.SetName(name);
    auto asset = std::make_shared<Material>(std::move(material));
    assets_[std::move(name)] = asset;
    return asset;
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(assets_.size());
    for (const auto& [name, asset] : assets_) out.push_back(name);
    return out;
}

}  // namespace yf
