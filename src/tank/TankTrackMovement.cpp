#include "tank/TankTrackMovement.h"

#include "platform/scene/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "tank/TrackSpeed.h"

namespace yf {

namespace {
constexpr size_t kTrackMaterial = 1;
constexpr const char* kTrackTexture = "_BaseMap";
}  // namespace

void TankTrackMovement::Reflect(Reflector& r) { r.Field("speed", speed); }

void TankTrackMovement::Start() {
    meshRenderer = gameObject().GetComponent<MeshRenderer>();
    currentOffset = 0;
    lastPos = transform().position();
}

void TankTrackMovement::Update() {
    CalculateTankSpeed();
    currentOffset += scene().time().deltaTime * tankSpeed * speed;
    // The renderer's own instance: tanks sharing the track asset scroll independently.
    if (MeshRenderer* renderer = meshRenderer.Get())
        if (Material* track = renderer->material(kTrackMaterial)) {
            // The slot is looked up by name only when the material is not the one kept.
            if (track != trackMaterial_ || track->generation() != trackGeneration_) {
                trackMaterial_ = track;
                trackGeneration_ = track->generation();
                trackSlot_ = &track->TextureSlot(kTrackTexture);
            }
            trackSlot_->offset = {currentOffset, 0};
        }
}

}  // namespace yf
