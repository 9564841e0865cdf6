#pragma once

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace yf {

class Reflector;

// One cell of the placement grid.
struct Grid {
    Vector3 gridPosition;
    Vector2 gridIndex;
    bool isEmpty = true;

    void Reflect(Reflector& r);
};

}  // namespace yf
