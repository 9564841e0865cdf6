#pragma once

#include "platform/engine/Routine.h"
#include "platform/scene/Component.h"

namespace yf {

// Destroys its object a set number of seconds after the component's first frame.
class ParticleLifeTime : public Component {
    YF_COMPONENT(ParticleLifeTime)
public:
    void Reflect(Reflector& r) override;
    void Start() override;

    float lifeTime = 0;

private:
    Routine LifeTime();
};

}  // namespace yf
