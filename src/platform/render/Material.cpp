/*
 * Looks up colours and texture slots by property name in two maps. The getters leave the maps
 * alone and return a default for a missing property, while the setters insert it, the texture ones
 * through Slot.
 */
#include "platform/render/Material.h"

namespace yf {

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color(0, 0, 0, 1) : it->second;
}

void Material::SetColor(std::string_view property, Color color) {
    auto it = colors_.find(property);
    if (it == colors_.end())
        colors_.emplace(std::string(property), color);
    else
        it->second = color;
}

// A new slot has an empty name, offset (0, 0) and scale (1, 1), so setting one field leaves the
// others at what the getters return for a missing slot.
Material::Texture& Material::Slot(std::string_view property) {
    auto it = textures_.find(property);
    if (it == textures_.end()) it = textures_.emplace(std::string(property), Texture{}).first;
    return it->second;
}

const std::string& Material::GetTexture(std::string_view property) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    auto it = textures_.find(property);
    return it == textures_.end() ? kNone : it->second.name;
}

void Material::SetTexture(std::string_view property, std::string textureName) {
    Slot(property).name = std::move(textureName);
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vector2{} : it->second.offset;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) { Slot(property).offset = offset; }

Vector2 Material::GetTextureScale(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vector2{1, 1} : it->second.scale;
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) { Slot(property).scale = scale; }

}  // namespace yf
