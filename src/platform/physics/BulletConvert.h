#pragma once

// Private to the physics layer: conversions between the engine's math types and Bullet's.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/ColliderGeometry.h"

namespace yf {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform PoseOf(const ColliderGeometry& g) { return btTransform(ToBt(g.rotation), ToBt(g.center)); }

}  // namespace yf
