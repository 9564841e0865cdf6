#include "tank/AccelerationCalculator.h"

#include "platform/scene/Scene.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

void AccelerationCalculator::Reflect(Reflector& r) {
    r.Field("acceleration", acceleration);
    r.Field("distancemoved", distancemoved);
    r.Field("lastdistancemoved", lastdistancemoved);
    r.Field("last", last);
}

void AccelerationCalculator::Start() { last = transform().position(); }

void AccelerationCalculator::Update() {
    const Vector3 p = transform().position();
    const float dt = scene().time().deltaTime;
    // Multiplied by the frame duration, not divided: these are values to inspect, not a velocity.
    distancemoved = (p - last) * dt;
    acceleration = distancemoved - lastdistancemoved;
    lastdistancemoved = distancemoved;
    last = p;
}

}  // namespace yf
