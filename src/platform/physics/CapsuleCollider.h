#pragma once

#include "platform/physics/Collider.h"

namespace yf {

// A capsule along a local axis (`direction` 0, 1, 2 = x, y, z). `height` is the full length
// including both caps; a height below twice the radius gives a sphere. The radius scales with the
// larger of the two other axes.
class CapsuleCollider : public Collider {
    YF_COMPONENT(CapsuleCollider)
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    void Reflect(Reflector& r) override;
};

}  // namespace yf
