#include "platform/physics/BoxCapsuleOverlap.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>

namespace yf {

namespace {
// The two axes after each one, in turn: (up + 1) % 3 and (up + 2) % 3 without a division.
constexpr int kNext[3] = {1, 2, 0};
constexpr int kAfterNext[3] = {2, 0, 1};
}  // namespace

// GJK on the cores (the box less its margin, the capsule's segment) reports either a penetration
// or, on convergence, the length of a point of their Minkowski difference, which is at least their
// distance and within its relative accuracy (1e-4) of it; a distance under its 1e-4 floor counts as
// touching. So away from the margins' sum by 1e-3 of it, 2e-4 and 1e-5 of the coordinates' size
// (for float rounding in the shapes' frames), the exact distance tells its answer.
//
// With the box unturned its Bullet basis is exact identity, and with the capsule's rotation having
// no part off its own axis the capsule's basis column along that axis is exactly that axis (both
// in Bullet's matrix and in the geometry), so the segment is parallel to a box axis and the
// distance is the length of the per-axis gaps, computed here in double.
bool DecideBoxCapsule(const ColliderGeometry& box, const btBoxShape& boxShape, const ColliderGeometry& capsule,
                      const btCapsuleShape& capsuleShape, float margins, bool& overlap) {
    const Quaternion& bq = box.rotation;
    if (!(bq.x == 0 && bq.y == 0 && bq.z == 0 && std::fabs(bq.w) > 0.5f)) return false;
    const int up = capsuleShape.getUpAxis();
    const Quaternion& cq = capsule.rotation;
    const float turn[3] = {cq.x, cq.y, cq.z};
    if (up < 0 || up > 2 || !(turn[kNext[up]] == 0 && turn[kAfterNext[up]] == 0) ||
        !(turn[up] * turn[up] + cq.w * cq.w > 0.25f))
        return false;
    const btVector3& core = boxShape.getHalfExtentsWithoutMargin();
    const double half = capsuleShape.getHalfHeight();
    const double sum = margins;
    if (!(half >= 0) || !(sum > 0)) return false;
    double gap2 = 0, size = half + sum;
    const float capsuleAt[3] = {capsule.center.x, capsule.center.y, capsule.center.z};
    const float boxAt[3] = {box.center.x, box.center.y, box.center.z};
    for (int i = 0; i < 3; ++i) {
        const double e = core[i];
        const double d = std::fabs(static_cast<double>(capsuleAt[i]) - static_cast<double>(boxAt[i]));
        // NaN fails here too.
        if (!(e > 0) || !(d <= 1e7)) return false;
        const double gap = d - e - (i == up ? half : 0.0);
        if (gap > 0) gap2 += gap * gap;
        size = std::max(size, d + e + half + sum);
    }
    const double slack = 1e-3 * sum + 2e-4 + 1e-5 * size;
    if (sum - slack > 0 && gap2 < (sum - slack) * (sum - slack)) {
        overlap = true;
        return true;
    }
    if (gap2 > (sum + slack) * (sum + slack)) {
        overlap = false;
        return true;
    }
    return false;
}

}  // namespace yf
