#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

namespace yf {

// A material: colours and textures by shader property name ("_BaseColor", "_BaseMap"). The logic
// writes colours and texture offsets; the window reads everything to draw.
class Material {
public:
    // A texture slot: which texture the window binds and how it is placed on the mesh.
    struct Texture {
        std::string name;
        Vector2 offset;
        Vector2 scale{1, 1};
    };

    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool HasColor(std::string_view property) const { return colors_.find(property) != colors_.end(); }
    // The colour, or opaque black when the material has no such property.
    Color GetColor(std::string_view property) const;
    // Adds the property when the material lacks it.
    void SetColor(std::string_view property, Color color);

    bool HasTexture(std::string_view property) const { return textures_.find(property) != textures_.end(); }
    // The texture's name, or empty when the property has none.
    const std::string& GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::string textureName);
    // (0, 0) when the property has no texture slot yet.
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    // The slot itself, made when missing. Its address holds while generation() stays the same:
    // slots are never removed, and only replacing the whole material moves them.
    Texture& TextureSlot(std::string_view property) { return Slot(property); }
    // Unique to this material's current slots in the process: a new number whenever the material
    // is made, copied or moved into.
    uint64_t generation() const { return generation_.value; }
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);

    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, Texture, std::less<>>& textures() const { return textures_; }

private:
    // Draws a fresh number on every construction and assignment, so Material's own copy and move
    // keep it honest without being written out.
    struct Generation {
        static inline std::atomic<uint64_t> next{1};
        uint64_t value = next.fetch_add(1, std::memory_order_relaxed);
        Generation() = default;
        Generation(const Generation&) {}
        Generation& operator=(const Generation&) {
            value = next.fetch_add(1, std::memory_order_relaxed);
            return *this;
        }
    };

    Texture& Slot(std::string_view property);

    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Texture, std::less<>> textures_;
    Generation generation_;
};

}  // namespace yf
