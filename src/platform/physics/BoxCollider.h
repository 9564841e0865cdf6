#pragma once

#include "platform/physics/Collider.h"

namespace yf {

// An oriented box; `size` is the full edge lengths in local space.
class BoxCollider : public Collider {
    YF_COMPONENT(BoxCollider)
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vector3 size = Vector3::one();
    void Reflect(Reflector& r) override;
};

}  // namespace yf
