/*
 * Precomputes the steps between a belt's two poses, which every later pose scales by its clamped
 * value.
 */
#include "tank/Belt.h"

namespace yf {

Belt::Belt(ObjectHandle segment, Vector3 fromPos, Quaternion fromRot, Vector3 toPos, Quaternion toRot)
    : beltTransform(segment),
      originalLocalPos(fromPos),
      originalLocalRot(fromRot),
      nextLocalPos(toPos),
      nextLocalRot(toRot),
      posStep_(toPos - fromPos) {
    Quaternion b = toRot;
    // Negating all four parts keeps the same rotation; without it the segment would turn the long
    // way round.
    if (Quaternion::Dot(fromRot, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    rotStep_ = {b.x - fromRot.x, b.y - fromRot.y, b.z - fromRot.z, b.w - fromRot.w};
}

}  // namespace yf
