#include "road/Soldier.h"

#include <algorithm>
#include <limits>

#include "level/Level.h"
#include "level/LevelController.h"
#include "platform/math/Random.h"
#include "platform/anim/Animator.h"
#include "platform/math/Quaternion.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "road/SoldierUnit.h"
#include "tank/TankFightController.h"

namespace yf {

namespace {
constexpr float kAimHeight = 1.5f;
constexpr float kBulletSeconds = 0.1f;
constexpr float kMinBulletOvershoot = 1.0f;
constexpr float kMaxBulletOvershoot = 2.0f;
constexpr float kLieSeconds = 2.25f;
constexpr float kSinkDepth = 1.5f;
constexpr float kSinkSeconds = 0.25f;
}  // namespace

void Soldier::Reflect(Reflector& r) {
    r.Field("walkSpeed", walkSpeed);
    r.Field("health", health);
    r.Field("damage", damage);
    r.Field("fireRate", fireRate);
    r.Field("bulletInstanceTransform", bulletInstanceTransform);
    // A negative rate fires every frame and negative damage heals: neither can be meant.
    if (!(fireRate >= 0)) r.Invalid("fireRate", "fireRate cannot be negative");
    if (!(damage >= 0)) r.Invalid("damage", "damage cannot be negative");
    r.Field("bulletTemplate", bulletTemplate);
}

void Soldier::Awake() {
    currentFireRate = fireRate;
    animator = gameObject().GetComponent<Animator>();
    pathFollower = gameObject().GetComponent<PathFollower>();

    LevelController* lc = LevelController::Instance();
    Level* level = lc ? lc->currentLevel.Get() : nullptr;
    path = level ? level->path : Ref<Path>{};
    if (PathFollower* f = pathFollower.Get()) f->SetPath(path);

    // A soldier starts at the end of the path and walks towards its start. It is placed there now:
    // a unit held in its first frame takes no step that would place it.
    Path* p = path.Get();
    totalDistance = p ? p->length() : 0.0f;
    currentDistance = totalDistance;
    if (PathFollower* f = pathFollower.Get()) f->SetDistance(currentDistance);

    // The draw is made even without an animator, so the run's random sequence does not depend on it.
    const float phase = scene().random().Range(0.0f, 1.0f);
    if (Animator* a = animator.Get()) a->Play("Walk", -1, phase);
}

void Soldier::Update() {
    if (isMoving) Move();
    if (isFighting) ShootControl();
}

void Soldier::MoveEnabled(bool isEnabled) {
    // The animator hears only of changes, so a unit may repeat the call every frame.
    if (isEnabled != isMoving) {
        if (Animator* a = animator.Get()) a->SetBool("IsMoving", isEnabled);
        if (SoldierUnit* u = unit.Get()) u->ForgetOrders();
    }
    isMoving = isEnabled;
}

void Soldier::AnswerTo(SoldierUnit& u) { unit = &u; }

bool Soldier::answersTo(const SoldierUnit& u) const { return unit.Get() == &u; }

void Soldier::SetOffset(Vector3 offset) {
    // World z spreads the soldier across the path, world x along it; y has no use on a road. The
    // soldier takes its place in the formation at once, not at its first step.
    currentDistance += offset.x;
    if (PathFollower* f = pathFollower.Get()) {
        f->SetOffset({offset.z, 0.0f});
        f->SetDistance(currentDistance);
    }
}

void Soldier::TakeDamage(float damage) {
    health = std::clamp(health - damage, 0.0f, std::numeric_limits<float>::max());
    // A dead soldier has left its unit; a stray hit must not start its death again.
    if (health > 0.0f || isDead) return;

    SoldierUnit* unit = gameObject().GetComponentInParent<SoldierUnit>();
    isDead = true;
    DisableFight();
    if (Animator* a = animator.Get()) a->SetTrigger("Dead");
    // The unit is destroyed a second after its last soldier dies; the body lies on without it.
    transform().DetachFromParent();
    if (PathFollower* f = pathFollower.Get()) f->follow = false;

    const ObjectHandle self = gameObject().handle();
    tween::NewSequence(scene().tweens()).AppendInterval(kLieSeconds).OnComplete([self] {
        GameObject* body = self.Get();
        if (!body) return;
        Transform& t = body->transform();
        tween::Move(t, t.position() - Vector3::up() * kSinkDepth, kSinkSeconds).OnComplete([self] {
            if (GameObject* o = self.Get()) o->scene().Destroy(*o);
        });
    });

    if (unit) unit->RemoveSoldier(*this);
}

void Soldier::EnableFight(Transform& tank) {
    currentEnemyTank = tank.handle();
    isFighting = true;
    if (Animator* a = animator.Get()) a->SetBool("IsFiring", true);
    // The soldiers of a unit open fire one by one, not in a single volley.
    currentFireRate = scene().random().Range(0.0f, fireRate);
}

void Soldier::DisableFight() {
    currentEnemyTank.Reset();
    isFighting = false;
    if (Animator* a = animator.Get()) a->SetBool("IsFiring", false);
}

void Soldier::Move() {
    PathFollower* f = pathFollower.Get();
    if (!f || !f->follow) return;
    currentDistance -= scene().time().deltaTime * walkSpeed;
    f->SetDistance(currentDistance);
}

void Soldier::ShootControl() {
    currentFireRate -= scene().time().deltaTime;
    if (currentFireRate < 0.0f) {
        Shoot();
        currentFireRate = fireRate;
    }
}

void Soldier::Shoot() {
    GameObject* tank = currentEnemyTank.Get();
    if (!tank || !bulletTemplate) return;

    const Vector3 aim = transform().position() + Vector3::up() * kAimHeight;
    const Collider* collider = tank->GetComponent<Collider>();
    const Vector3 hit = collider ? collider->ClosestPoint(aim) : tank->transform().position();
    const GameObject* muzzleObject = bulletInstanceTransform.Get();
    const Vector3 muzzle = muzzleObject ? muzzleObject->transform().position() : aim;

    const Vector3 d = muzzle - hit;
    const float length = d.magnitude();
    const Vector3 dir = length > 0.00001f ? d / length : Vector3::zero();

    // The bullet's forward axis points back at the muzzle; the zero direction gives no rotation.
    GameObject& bullet = gameObject().scene().Clone(bulletTemplate, muzzle, Quaternion::LookRotation(dir, Vector3::up()));
    bullet.transform().SetLocalScale(bullet.transform().localScale() * 0.5f);

    // It flies on 1 to 2 units past the hit point, through the tank's armour.
    const float overshoot = scene().random().Range(kMinBulletOvershoot, kMaxBulletOvershoot);
    const ObjectHandle bulletHandle = bullet.handle();
    const Ref<Soldier> self = this;
    tween::Move(bullet.transform(), hit - dir * overshoot, kBulletSeconds).OnComplete([bulletHandle, self] {
        if (GameObject* b = bulletHandle.Get()) b->scene().Destroy(*b);
        // The enemy is read on arrival: a soldier that stopped fighting or died meanwhile does no damage.
        Soldier* soldier = self.Get();
        GameObject* target = soldier ? soldier->currentEnemyTank.Get() : nullptr;
        if (!target || target->isDestroying()) return;
        if (TankFightController* fight = target->GetComponent<TankFightController>())
            fight->TakeDamage(soldier->damage);
    });
}

}  // namespace yf
