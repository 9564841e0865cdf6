/*
 * Turns a hit's stored component handle back into its collider.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"

namespace yf {

Collider* RaycastHit::colliderComponent() const { return static_cast<Collider*>(collider.Get()); }

}  // namespace yf
