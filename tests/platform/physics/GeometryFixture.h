#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/ColliderGeometry.h"

namespace yf::test {

// A box's geometry as the physics sync makes it: centre, turn, the turned axes and half extents.
inline ColliderGeometry BoxGeometry(Vector3 centre, Vector3 half, Quaternion rotation = Quaternion::identity()) {
    ColliderGeometry g;
    g.shape = Collider::Shape::Box;
    g.center = centre;
    g.rotation = rotation;
    g.axes[0] = rotation * Vector3::right();
    g.axes[1] = rotation * Vector3::up();
    g.axes[2] = rotation * Vector3::forward();
    g.halfExtents = half;
    return g;
}

}  // namespace yf::test
