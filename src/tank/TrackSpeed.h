#pragma once

#include "platform/math/Vector3.h"

namespace yf {

// How far a tank moved since `lastPos`, for the track animations. A move below a hundred-thousandth
// of a unit counts as standing still and leaves `lastPos` where it was, so a slow creep adds up
// until it shows.
inline float TrackStep(Vector3 currentPos, Vector3& lastPos) {
    constexpr float kStillSqrDistance = 9.9999994e-11f;
    if ((currentPos - lastPos).sqrMagnitude() < kStillSqrDistance) return 0;
    const float moved = Vector3::Distance(currentPos, lastPos);
    lastPos = currentPos;
    return moved;
}

}  // namespace yf
