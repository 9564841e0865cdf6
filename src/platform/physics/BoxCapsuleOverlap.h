#pragma once

// Private to the physics layer: the box and capsule trigger test without GJK where its answer is
// provable.

#include "platform/physics/ColliderGeometry.h"

class btBoxShape;
class btCapsuleShape;

namespace yf {

// Whether the box and the capsule overlap as the GJK test of their Bullet shapes says (the cores'
// distance below the sum of the margins, `margins`), decided without GJK when the box is unturned,
// the capsule is turned about its own axis alone (so its core segment is parallel to a world axis)
// and the cores' distance lies clear of the margins' sum by more than GJK's tolerance and rounding
// can move it. False when it cannot be told so; GJK decides then.
bool DecideBoxCapsule(const ColliderGeometry& box, const btBoxShape& boxShape, const ColliderGeometry& capsule,
                      const btCapsuleShape& capsuleShape, float margins, bool& overlap);

}  // namespace yf
