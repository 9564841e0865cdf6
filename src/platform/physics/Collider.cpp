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

// A sensor asks this of every collider it meets, every frame: the walk up the parents is made
// again only after the scene's parents or components changed.
Rigidbody* Collider::attachedRigidbody() const {
    const uint64_t lineage = gameObject().scene().lineageVersion();
    if (attachedAt_ != lineage) {
        attached_ = gameObject().GetComponentInParent<Rigidbody>();
        attachedAt_ = lineage;
    }
    return attached_;
}

void Collider::Awake() { scene().physics().Add(*this); }

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

void Collider::Reflect(Reflector& r) {
    r.Field("isTrigger", isTrigger);
    r.Field("center", center);
}

}  // namespace yf
