#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace yf {

// Draws a simple mesh with a list of materials. The logic writes only the renderer's own material
// instances, made as copies of the shared assets on first use, so other renderers that share an
// asset keep their look.
class MeshRenderer : public Component {
    YF_COMPONENT(MeshRenderer)
public:
    // Settings. `mesh` is one of "box", "cylinder", "sphere", "capsule", "cone", "plane"; a custom
    // mesh set from code is drawn instead when there is one.
    std::string mesh = "box";
    Vector3 size{1, 1, 1};
    // Names of shared assets in the engine's material library (content field "materials").
    std::vector<std::string> materialNames;

    // Resolves `materialNames`; a name the library lacks is skipped (validation reports it).
    void Awake() override;
    void Reflect(Reflector& r) override;

    // Replaces the shared assets and drops any own instances (objects built by code).
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
    size_t materialCount() const { return shared_.size(); }

    // The renderer's own instances, one per shared asset, copied on the first call and kept.
    std::span<Material> materials();
    // Own instance `index`, or null when the renderer has no such material.
    Material* material(size_t index = 0) {
        if (!ownMade_) [[unlikely]] materials();
        return index < own_.size() ? &own_[index] : nullptr;
    }

    // What the window draws for slot `index`: the own instance once made, else the shared asset.
    const Material* renderedMaterial(size_t index) const;
    bool hasOwnMaterials() const { return ownMade_; }

    // A mesh built by code, drawn instead of the primitive `mesh`; null to draw the primitive. A
    // rebuilt mesh comes as a new object, so the window may cache uploads by the pointer it holds.
    void SetCustomMesh(std::shared_ptr<const Mesh> custom) { custom_ = std::move(custom); }
    const std::shared_ptr<const Mesh>& customMesh() const { return custom_; }

private:
    struct Applied;
    std::vector<std::shared_ptr<Material>> shared_;
    std::vector<Material> own_;
    bool ownMade_ = false;
    std::shared_ptr<const Mesh> custom_;
};

}  // namespace yf
