#include "platform/physics/Collider.h"

#include "platform/scene/Scene.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

Vector3 Collider::ClosestPoint(Vector3 worldPoint) const { return ClosestPointOn(MakeGeometry(*this), worldPoint); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void Collider::Awake() { scene().physics().Add(*this); }

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

void Collider::Reflect(Reflector& r) {
    r.Field("isTrigger", isTrigger);
    r.Field("center", center);
}

}  // namespace yf
