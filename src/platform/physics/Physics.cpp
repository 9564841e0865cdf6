#include "platform/physics/Physics.h"

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace yf {

Collider* RaycastHit::colliderComponent() const { return static_cast<Collider*>(collider.Get()); }

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Engine::Current().physics().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() { Engine::Current().physics().SyncTransforms(); }

}  // namespace yf
