/*
 * Hands the shared collider fields, then size, to a reflector.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/Reflector.h"

namespace yf {

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("size", size);
}

}  // namespace yf
