/*
 * Reflects a sphere's radius after the fields its Collider base reflects.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/Reflector.h"

namespace yf {

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", radius);
}

}  // namespace yf
