#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace yf {

// Samples its object's movement every frame into public fields; nothing in the game reads them.
class AccelerationCalculator : public Component {
    YF_COMPONENT(AccelerationCalculator)
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    Vector3 acceleration;
    Vector3 distancemoved;
    Vector3 lastdistancemoved;
    Vector3 last;
};

}  // namespace yf
