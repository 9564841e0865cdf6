/*
 * Start launches a routine that waits lifeTime seconds and then asks the scene to destroy the
 * object that holds this component.
 */
#include "aids/ParticleLifeTime.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"

namespace yf {

void ParticleLifeTime::Reflect(Reflector& r) { r.Field("lifeTime", lifeTime); }

void ParticleLifeTime::Start() { StartRoutine(LifeTime()); }

Routine ParticleLifeTime::LifeTime() {
    co_await WaitSeconds(lifeTime);
    gameObject().scene().Destroy(gameObject());
}

}  // namespace yf
