#pragma once

// Private to the physics layer: the world-space form of a collider and the exact tests on it.

#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace yf {

class Transform;

struct Aabb {
    Vector3 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

// A collider in world space with its scale baked into the dimensions.
struct ColliderGeometry {
    Collider::Shape shape = Collider::Shape::Box;
    Vector3 center;
    Quaternion rotation;
    // The rotation's columns: the shape's local x, y and z axes in world space. A box reads all
    // three, a capsule its own axis alone and a sphere none: the physics sync, turning a capsule
    // or a sphere, brings only what it reads up to date, so the others may be of an earlier turn.
    Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 halfExtents;  // box
    float radius = 0;     // sphere, capsule
    float halfSegment = 0;  // capsule: from the centre to either cap's centre
    int axis = 1;           // capsule

    bool SameShape(const ColliderGeometry& o) const {
        return shape == o.shape && halfExtents == o.halfExtents && radius == o.radius &&
               halfSegment == o.halfSegment && axis == o.axis;
    }
    bool SamePose(const ColliderGeometry& o) const { return center == o.center && rotation == o.rotation; }
};

// World position, rotation and lossy scale in one walk up the hierarchy; the same arithmetic as
// Transform::position(), rotation() and lossyScale().
void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale);

ColliderGeometry MakeGeometry(const Collider& c, Vector3 position, Quaternion rotation, Vector3 scale);
// The centre MakeGeometry gives, alone: the rest of the geometry hangs on the rotation, the scale
// and the collider's settings only.
inline Vector3 CentreOf(const Collider& c, Vector3 position, Quaternion rotation, Vector3 scale) {
    return position + rotation * Vector3::Scale(scale, c.center);
}
ColliderGeometry MakeGeometry(const Collider& c);
// The rotation's column `i` (0 to 2), as MakeGeometry makes `axes[i]`.
inline Vector3 AxisOf(Quaternion rotation, int i) {
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    if (i == 0) return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    if (i == 1) return {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    return {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}
// The rotation's columns, as MakeGeometry makes `axes`.
inline void AxesOf(Quaternion rotation, Vector3 axes[3]) {
    for (int i = 0; i < 3; ++i) axes[i] = AxisOf(rotation, i);
}

// Far beyond this, or not finite, Bullet's trees lose their precision and then their structure
// (a tank at 1e18 corrupted the broadphase): such colliders and bodies take no part until they
// come back. Content is refused well inside it.
constexpr float kMaxPhysicsExtent = 1e7f;
inline bool InPhysicsRange(Vector3 v) {
    // Written so that NaN fails too.
    return std::fabs(v.x) <= kMaxPhysicsExtent && std::fabs(v.y) <= kMaxPhysicsExtent &&
           std::fabs(v.z) <= kMaxPhysicsExtent;
}
bool InPhysicsRange(const ColliderGeometry& g);

// The bounds' half size, which hangs on everything but the centre; the bounds are the centre
// less and plus it.
Vector3 ExtentOf(const ColliderGeometry& g);
Aabb BoundsOf(const ColliderGeometry& g);
bool Contains(const ColliderGeometry& g, Vector3 p);
Vector3 ClosestPointOn(const ColliderGeometry& g, Vector3 p);
// Exact overlap (touching counts) for the pairs that have a closed form: a sphere with anything,
// two boxes, two capsules. Returns false when the pair has none (a box and a capsule).
bool ExactOverlap(const ColliderGeometry& a, const ColliderGeometry& b, bool& overlap);
// Entry of a ray (unit direction) into the shape within maxDistance. A ray that starts inside
// does not hit.
bool RayTest(const ColliderGeometry& g, Vector3 origin, Vector3 dir, float maxDistance, float& t, Vector3& normal);

}  // namespace yf
