#include "platform/physics/PhysicsComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterPhysicsComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
