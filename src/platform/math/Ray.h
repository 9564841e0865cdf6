#pragma once

#include "platform/math/Vector3.h"

namespace yf {

// A half-line from `origin` along `direction` (a unit vector when made by a camera or a query).
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace yf
