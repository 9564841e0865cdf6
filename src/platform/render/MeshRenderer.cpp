/*
 * Turns material names into shared assets and makes the renderer's own copies on demand. Reflect
 * fills the names, Awake resolves them through the scene's library, and materials() copies the
 * assets on the first request. From then on renderedMaterial reads the copies, until
 * SetSharedMaterials drops them.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "platform/render/MaterialLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"

namespace yf {

void MeshRenderer::Awake() {
    // Code may have set the assets directly; names given in content take over.
    if (materialNames.empty()) return;
    const MaterialLibrary& library = scene().materials();
    std::vector<std::shared_ptr<Material>> resolved;
    // A skipped name leaves no gap: if the first of two names is unknown, the second asset lands
    // at index 0.
    for (const std::string& name : materialNames)
        if (auto asset = library.Find(name)) resolved.push_back(std::move(asset));
    SetSharedMaterials(std::move(resolved));
}

// What applying kept settings to a fresh renderer gave.
struct MeshRenderer::Applied {
    std::string mesh;
    Vector3 size;
    std::vector<std::string> materialNames;
};

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

void MeshRenderer::Reflect(Reflector& r) {
    // Kept settings applied to a fresh renderer give the same values every time: the first
    // application keeps them beside the settings, later ones copy them.
    const bool fresh = mesh == "box" && SameBits(size.x, 1) && SameBits(size.y, 1) && SameBits(size.z, 1) &&
                       materialNames.empty();
    // A renderer whose fields were already changed must not take the shortcut, since copying the
    // kept result would overwrite those changes.
    std::shared_ptr<const void>* beside = fresh ? r.KeptBeside() : nullptr;
    if (beside && *beside) {
        const auto& applied = *static_cast<const Applied*>(beside->get());
        mesh = applied.mesh;
        size = applied.size;
        materialNames = applied.materialNames;
        return;
    }
    r.Field("mesh", mesh);
    static constexpr std::string_view kMeshes[] = {"box", "cylinder", "sphere", "capsule", "cone", "plane"};
    if (std::find(std::begin(kMeshes), std::end(kMeshes), mesh) == std::end(kMeshes))
        r.Invalid("mesh", "unknown mesh '" + mesh + "' (box, cylinder, sphere, capsule, cone or plane)");
    r.Field("size", size);
    r.Field("materials", materialNames);
    // Stored as const once every field is read, because later renderers copy from this same
    // object.
    if (beside) *beside = std::make_shared<const Applied>(Applied{mesh, size, materialNames});
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    shared_ = std::move(materials);
    // Clearing the copies invalidates spans and pointers that materials() and material() gave out
    // earlier.
    own_.clear();
    ownMade_ = false;
}

std::span<Material> MeshRenderer::materials() {
    if (!ownMade_) {
        own_.clear();
        own_.reserve(shared_.size());
        // A null asset still gets a default material, so an index means the same slot in both
        // lists.
        for (const auto& asset : shared_) own_.push_back(asset ? *asset : Material());
        ownMade_ = true;
    }
    return own_;
}

const Material* MeshRenderer::renderedMaterial(size_t index) const {
    if (ownMade_) return index < own_.size() ? &own_[index] : nullptr;
    return index < shared_.size() ? shared_[index].get() : nullptr;
}

}  // namespace yf
