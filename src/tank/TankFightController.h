#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

class ParticleSystem;
class SoldierUnit;

// The tank's side of a fight: turns the turret to the unit's middle, fires every `fireRate`
// seconds, takes the soldiers' damage and is blown apart when its health reaches zero.
class TankFightController : public Component {
    YF_COMPONENT(TankFightController)
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    void EnableFight(Ref<SoldierUnit> soldierUnit);
    // The argument is not used; it may be empty.
    void DisableFight(Ref<SoldierUnit> soldierUnit);
    void TakeDamage(float damage);

    float fireRate = 0;
    float currentFireRate = 0;
    float damage = 0;
    float health = 0;
    Ref<SoldierUnit> targetSoldierUnit;
    bool onFight = false;
    bool aimingDone = false;
    ObjectHandle turrentBase;
    ObjectHandle turrentFireTransform;
    TemplateRef bulletTemplate;
    TemplateRef bulletExplodeTemplate;
    bool isDead = false;
    std::vector<Ref<ParticleSystem>> explodeParticles;

private:
    void AimingControl();
    void FireControl();
    void Shoot();
    void Dead();
};

}  // namespace yf
