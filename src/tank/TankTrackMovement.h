#pragma once

#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Handle.h"
#include "tank/TrackSpeed.h"

namespace yf {

class MeshRenderer;

// Scrolls the track material's texture by how far the tank moves each frame.
class TankTrackMovement : public Component {
    YF_COMPONENT(TankTrackMovement)
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    // Inline: every tank takes it every frame, standing or not.
    void CalculateTankSpeed() {
        curretPos = transform().position();
        tankSpeed = TrackStep(curretPos, lastPos);
    }

    float tankSpeed = 0;
    Vector3 lastPos;
    Vector3 curretPos;
    Ref<MeshRenderer> meshRenderer;
    float currentOffset = 0;

private:
    float speed = 0;
    // The track texture's slot in the renderer's own material, kept with that material's
    // generation.
    Material* trackMaterial_ = nullptr;
    uint64_t trackGeneration_ = 0;
    Material::Texture* trackSlot_ = nullptr;
};

}  // namespace yf
