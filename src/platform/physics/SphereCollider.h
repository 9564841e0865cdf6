#pragma once

#include "platform/physics/Collider.h"

namespace yf {

// A sphere; a non-uniform scale takes the largest axis, so it stays a sphere.
class SphereCollider : public Collider {
    YF_COMPONENT(SphereCollider)
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;
    void Reflect(Reflector& r) override;
};

}  // namespace yf
