#include "tank/TankTrackMovement.h"

#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

namespace {
constexpr size_t kTrackMaterial = 1;
constexpr const char* kTrackTexture = "_BaseMap";
// Squared distance below which a frame counts as standing still (a distance of 0.00001).
constexpr float kStillSqrDistance = 9.9999994e-11f;
}  // namespace

void TankTrackMovement::Reflect(Reflector& r) { r.Field("speed", speed); }

void TankTrackMovement::Start() {
    meshRenderer = gameObject().GetComponent<MeshRenderer>();
    currentOffset = 0;
    lastPos = transform().position();
}

void TankTrackMovement::Update() {
    CalculateTankSpeed();
    currentOffset += gameObject().scene().engine().deltaTime() * tankSpeed * speed;
    // The renderer's own instance: tanks sharing the track asset scroll independently.
    if (MeshRenderer* renderer = meshRenderer.Get())
        if (Material* track = renderer->material(kTrackMaterial))
            track->SetTextureOffset(kTrackTexture, {currentOffset, 0});
}

void TankTrackMovement::CalculateTankSpeed() {
    curretPos = transform().position();
    // Below the tolerance lastPos stays put, so a slow creep adds up until it shows.
    if ((curretPos - lastPos).sqrMagnitude() < kStillSqrDistance) {
        tankSpeed = 0;
        return;
    }
    tankSpeed = Vector3::Distance(curretPos, lastPos);
    lastPos = curretPos;
}

}  // namespace yf
