#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/ColliderGeometry.h"

namespace yf {

struct ColliderProxy;

// What a box query made again and again (a trigger's, every step) remembers of its last answer:
// the box, the query tree's count of leaf changes then and the colliders it found. Filled and read
// by the query tree only; an empty one just makes the next query a full walk.
struct BoxQueryCache {
    bool made = false;
    Aabb box;
    uint64_t stamp = 0;
    std::vector<ColliderProxy*> found;
};

}  // namespace yf
