/*
 * Reflects shared collider fields, then its own; MakeGeometry later clamps direction to 0..2.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/Reflector.h"

namespace yf {

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", radius);
    r.Field("height", height);
    r.Field("direction", direction);
}

}  // namespace yf
