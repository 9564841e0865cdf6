/*
 * Runs a tank's combat as a per-frame loop gated by two flags: onFight, switched by EnableFight
 * and DisableFight, and isDead, which is set once and not cleared here. While fighting, Update
 * turns the turret and then counts down to the next shot, both working from the same
 * targetSoldierUnit. Damage is dealt when a bullet's tween completes, not at launch. Once health
 * reaches zero, a single wreck sequence takes the tank off the road, throws turret and hull apart
 * and destroys both on a timer.
 */
#include "tank/TankFightController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/Random.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "road/RoadController.h"
#include "road/SoldierUnit.h"

namespace yf {

namespace {
constexpr float kTurnDegreesPerSecond = 120.0f;
constexpr float kTurretRestSeconds = 0.25f;
constexpr float kBulletSeconds = 0.25f;
constexpr float kCollidersOffAfter = 2.5f;
// Counted from the moment the colliders go off, so the wreck is removed 2.5 + 1.5 = 4 seconds
// after death.
constexpr float kRemovedAfterCollidersOff = 1.5f;

// A unit without soldiers reports the zero vector as its middle.
bool IsZero(Vector3 v) { return Vector3::Approximately(v, Vector3::zero()); }

float Draw(Random& random, float lo, float hi) { return random.Range(lo, hi); }

// Three separate statements, so the random numbers are taken in x, y, z order.
Vector3 DrawTorque(Random& random) {
    const float a = Draw(random, -1.0f, 1.0f);
    const float b = Draw(random, -1.0f, 1.0f);
    const float c = Draw(random, -1.0f, 1.0f);
    return {a, b, c};
}
}  // namespace

void TankFightController::Reflect(Reflector& r) {
    r.Field("fireRate", fireRate);
    r.Field("damage", damage);
    // A negative rate fires every frame and negative damage heals: neither can be meant.
    if (!(fireRate >= 0)) r.Invalid("fireRate", "fireRate cannot be negative");
    // Both checks are written as !(x >= 0) so that NaN, for which >= is false, is reported too.
    if (!(damage >= 0)) r.Invalid("damage", "damage cannot be negative");
    r.Field("health", health);
    r.Field("turrentBase", turrentBase, true);
    r.Field("turrentFireTransform", turrentFireTransform, true);
    r.Field("bulletTemplate", bulletTemplate, true);
    r.Field("bulletExplodeTemplate", bulletExplodeTemplate, true);
    r.Field("explodeParticles", explodeParticles);
}

void TankFightController::Start() {
    currentFireRate = fireRate;
    aimingDone = false;
}

void TankFightController::Update() {
    if (!onFight || isDead) return;
    AimingControl();
    FireControl();
}

// The countdown in currentFireRate is not reset: it stands still between fights, and the next one
// resumes with what was left.
void TankFightController::EnableFight(Ref<SoldierUnit> soldierUnit) {
    targetSoldierUnit = soldierUnit;
    onFight = true;
    StopAllRoutines();
}

void TankFightController::DisableFight(Ref<SoldierUnit> soldierUnit) {
    (void)soldierUnit;
    // Bullets still in flight look the target up when they land, so clearing it here also cancels
    // their blast and damage.
    targetSoldierUnit.Reset();
    onFight = false;
    if (GameObject* turret = turrentBase.Get()) tween::LocalRotate(turret->transform(), Vector3::zero(), kTurretRestSeconds);
}

void TankFightController::TakeDamage(float damage) {
    // The clamp yields exactly 0 for any overkill, which makes the equality test below reliable:
    // health 30 with damage 40 gives 0, not -10. Later hits find isDead set and do not start a
    // second wreck.
    health = std::clamp(health - damage, 0.0f, std::numeric_limits<float>::max());
    if (health == 0.0f && !isDead) Dead();
}

void TankFightController::AimingControl() {
    SoldierUnit* unit = targetSoldierUnit.Get();
    GameObject* turret = turrentBase.Get();
    if (!unit || !turret) return;
    const Vector3 middle = unit->GetMiddleOfUnit();
    if (IsZero(middle)) return;

    Transform& t = turret->transform();
    // Pitch included: the turret tilts towards the unit's middle as well as turning.
    const Quaternion look = Quaternion::LookRotation(middle - t.position(), Vector3::up());
    const Quaternion current = t.rotation();
    // q and -q are the same rotation, so the absolute dot picks the shorter way round. The cap at
    // 1 keeps rounding from handing acos a value that gives NaN.
    const float c = std::min(std::fabs(Quaternion::Dot(current, look)), 1.0f);
    const float angle = 2.0f * std::acos(c) * Mathf::Rad2Deg;
    // Nearly aligned: snap to the target, which also keeps a zero angle out of the division below.
    if (c > 1.0f - 1e-6f || angle == 0.0f) {
        t.SetRotation(look);
        return;
    }
    const float step = kTurnDegreesPerSecond * scene().time().deltaTime;
    // The fraction makes the turn speed constant whatever the angle left: with 90 degrees to go
    // and a 0.02 s frame, step is 2.4 and the fraction about 0.027. Capped at 1, it cannot
    // overshoot.
    t.SetRotation(Quaternion::Slerp(current, look, std::min(1.0f, step / angle)));
}

void TankFightController::FireControl() {
    currentFireRate -= scene().time().deltaTime;
    // The overshoot is dropped: shots come every fireRate seconds plus up to a frame.
    if (currentFireRate < 0.0f) {
        Shoot();
        // Restarted even when Shoot returned early, so a shot with no target or an empty unit is
        // skipped, not saved up.
        currentFireRate = fireRate;
    }
}

void TankFightController::Shoot() {
    SoldierUnit* unit = targetSoldierUnit.Get();
    GameObject* muzzle = turrentFireTransform.Get();
    if (!unit || !muzzle || !bulletTemplate) return;
    const Vector3 middle = unit->GetMiddleOfUnit();
    if (IsZero(middle)) return;

    Transform& m = muzzle->transform();
    GameObject& bullet = gameObject().scene().Clone(bulletTemplate, m.position(), m.rotation());
    const ObjectHandle bulletHandle = bullet.handle();
    const Ref<TankFightController> self = this;
    // The end point is fixed at launch; the unit may move on while the bullet flies.
    tween::Move(bullet.transform(), middle, kBulletSeconds).OnComplete([self, bulletHandle] {
        GameObject* b = bulletHandle.Get();
        // The trail stops; the clone itself goes by its own lifetime.
        if (ParticleSystem* trail = b ? b->GetComponent<ParticleSystem>() : nullptr) trail->Stop();
        TankFightController* tank = self.Get();
        // The target is the one held on landing, which may differ from the unit aimed at if the
        // fight has changed meanwhile.
        SoldierUnit* target = tank ? tank->targetSoldierUnit.Get() : nullptr;
        if (!target) return;
        Vector3 at = target->GetMiddleOfUnit();
        // A unit emptied during the flight has no middle: the blast goes off where the bullet is.
        if (IsZero(at) && b) at = b->transform().position();
        if (tank->bulletExplodeTemplate)
            tank->gameObject().scene().Clone(tank->bulletExplodeTemplate, at, Quaternion::identity());
        target->TakeDamage(tank->damage);
    });
}

void TankFightController::Dead() {
    // Set before anything else, so damage arriving during the steps below cannot enter Dead again.
    isDead = true;
    RoadController::WithInstance([this](RoadController& rc) { rc.RemoveRoadTank(transform()); });

    for (const Ref<ParticleSystem>& p : explodeParticles)
        if (ParticleSystem* particles = p.Get()) particles->Play();

    // Read before any force moves the hull.
    const Vector3 right = transform().right();

    // The draws are made whatever the content lacks, so the run's random sequence stays the same.
    GameObject* turret = turrentBase.Get();
    // Detached first, so the turret flies by its own body instead of following the hull; it must
    // then be destroyed separately.
    if (turret) turret->transform().DetachFromParent();
    Rigidbody* turretBody = turret ? &turret->AddComponent<Rigidbody>() : nullptr;
    Random& random = scene().random();
    const float r = Draw(random, -10.0f, 10.0f);
    const Vector3 turretForce = Vector3::up() * 10.0f + right * r;
    const Vector3 turretTorque = DrawTorque(random) * 7.0f;
    if (turretBody) {
        turretBody->AddForce(turretForce, ForceMode::VelocityChange);
        turretBody->AddTorque(turretTorque, ForceMode::VelocityChange);
    }

    Rigidbody* hull = gameObject().GetComponent<Rigidbody>();
    // A kinematic body does not respond to forces, so this has to come before the throw.
    if (hull) hull->SetKinematic(false);
    // A coin toss for the side: a draw of 0.7 throws the hull right, 0.5 or less throws it left.
    const float k = Draw(random, 0.0f, 1.0f) > 0.5f ? 7.0f : -7.0f;
    const Vector3 hullForce = Vector3::up() * 5.0f + right * k;
    const Vector3 hullTorque = DrawTorque(random) * 15.0f;
    if (hull) {
        hull->AddForce(hullForce, ForceMode::VelocityChange);
        hull->AddTorque(hullTorque, ForceMode::VelocityChange);
    }

    // Handles rather than pointers, since either object may be gone before the timers run out.
    const ObjectHandle tank = gameObject().handle();
    const ObjectHandle turretHandle = turret ? turret->handle() : ObjectHandle{};
    TweenManager& tweens = scene().tweens();
    tween::NewSequence(tweens).AppendInterval(kCollidersOffAfter).OnComplete([tank, turretHandle, &tweens] {
        // The wreck sinks through the ground for its last moments instead of resting on it.
        if (GameObject* t = tank.Get())
            if (Collider* first = t->GetComponent<Collider>()) first->SetEnabled(false);
        if (GameObject* t = turretHandle.Get())
            for (Collider* c : t->GetComponents<Collider>()) c->SetEnabled(false);
        tween::NewSequence(tweens).AppendInterval(kRemovedAfterCollidersOff).OnComplete([tank, turretHandle] {
            if (GameObject* t = turretHandle.Get()) t->scene().Destroy(*t);
            if (GameObject* t = tank.Get()) t->scene().Destroy(*t);
        });
    });
}

}  // namespace yf
