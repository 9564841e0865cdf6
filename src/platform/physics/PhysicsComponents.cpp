/*
 * Enters the three collider types, the rigidbody and the camera in the component registry it is
 * given, one Register call per type, and keeps no state itself.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/input/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace yf {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<Rigidbody>();
    registry.Register<Camera>();
}

}  // namespace yf
