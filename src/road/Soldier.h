#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

class Animator;
class Path;
class PathFollower;
class SoldierUnit;
class Transform;

// One enemy foot soldier: walks the current path from its end towards its start on its unit's
// orders, fires at the tank its unit fights, and on death falls, sinks and goes.
class Soldier : public Component {
    YF_COMPONENT(Soldier)
public:
    void Reflect(Reflector& r) override;
    void Awake() override;
    void Update() override;

    void MoveEnabled(bool isEnabled);
    // The unit that orders this soldier to walk or stand: it hears of every change of the order.
    void AnswerTo(SoldierUnit& unit);
    bool answersTo(const SoldierUnit& unit) const;
    void SetOffset(Vector3 offset);
    void TakeDamage(float damage);
    void EnableFight(Transform& tank);
    void DisableFight();

    float currentDistance = 0;
    bool isDead = false;
    bool isFighting = false;

    bool moving() const { return isMoving; }
    float healthLeft() const { return health; }
    ObjectHandle enemyTank() const { return currentEnemyTank; }

private:
    void Move();
    void ShootControl();
    void Shoot();

    Ref<Path> path;
    Ref<PathFollower> pathFollower;
    Ref<SoldierUnit> unit;
    float walkSpeed = 0;
    Ref<Animator> animator;
    float totalDistance = 0;
    bool isMoving = false;
    float health = 0;
    ObjectHandle currentEnemyTank;
    float damage = 0;
    float fireRate = 0;
    float currentFireRate = 0;
    ObjectHandle bulletInstanceTransform;
    TemplateRef bulletTemplate;
};

}  // namespace yf
