#include "tank/TankController.h"

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "level/Level.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathProjector.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"
#include "road/RoadController.h"
#include "tank/RaycastCalculate.h"
#include "tank/TankFightController.h"

namespace yf {

namespace {
// A drive runs at 15 units per second into the bump, then backs off at 10.
constexpr float kBumpSpeed = 15.0f;
constexpr float kBackOffSpeed = 10.0f;
constexpr float kOvershoot = 0.5f;
constexpr float kStopShort = 1.0f;

constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeStrength = 5.0f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;

constexpr float kRoadEntrySpeed = 15.0f;
constexpr float kRoadTurnSeconds = 0.5f;
constexpr float kPathSpeed = 10.0f;
// A tank this close to the path's end has won the level.
constexpr float kWinDistance = 10.0f;

// The pointer as the main camera sees it; z is always 0. Without a camera the screen is the view.
Vector3 PointerViewportPoint(const InputSystem& input) {
    const Vector2 pointer = input.pointerPosition();
    Vector3 v;
    if (const Camera* camera = input.mainCamera()) {
        v = camera->ScreenToViewportPoint(pointer);
    } else {
        const Vector2 size = input.screenSize();
        v = {size.x > 0 ? pointer.x / size.x : 0, size.y > 0 ? pointer.y / size.y : 0, 0};
    }
    v.z = 0;
    return v;
}

// Which way a swipe drives a tank that faces `f`: true for forward. Off the four world axes a
// tank always backs; a drag of exactly 0 counts as the negative side.
bool DrivesForward(Vector3 f, Vector3 diff) {
    if (Vector3::Approximately(f, Vector3::forward())) return diff.y > 0;
    if (Vector3::Approximately(f, Vector3::back())) return !(diff.y > 0);
    if (Vector3::Approximately(f, Vector3::right())) return diff.x > 0;
    if (Vector3::Approximately(f, Vector3::left())) return !(diff.x > 0);
    return false;
}
}  // namespace

void TankController::Reflect(Reflector& r) {
    // Everything here is the code's own state; content may carry it, Start resets what matters.
    r.Field("startInput", startInput);
    r.Field("endInput", endInput);
    r.Field("pathProjector", pathProjector);
    r.Field("pathProjectorTarget", pathProjectorTarget);
    r.Field("distance", distance);
    r.Field("inRoad", inRoad);
    r.Field("inMoveLock", inMoveLock);
    r.Field("isMoveEnabled", isMoveEnabled);
}

void TankController::Start() {
    inRoad = false;
    pathProjector = gameObject().GetComponent<PathProjector>();
    const Level* level = gameObject().GetComponentInParent<Level>();
    PathProjector* projector = pathProjector.Get();
    if (projector && level) projector->SetPath(level->path);

    // A root object, so that it is not moved with the tank or its level.
    GameObject& target = gameObject().scene().CreateObject(std::string(kProjectorTargetPrefix) + gameObject().name());
    pathProjectorTarget = target.handle();
    if (projector) projector->SetTarget(pathProjectorTarget);
    isMoveEnabled = true;
}

void TankController::Update() { ProjectorCalcualtor(); }

void TankController::ProjectorCalcualtor() {
    if (const GameObject* target = pathProjectorTarget.Get())
        distance = (target->transform().position() - transform().position()).magnitude();
}

void TankController::OnPointerDown() { startInput = PointerViewportPoint(scene().input()); }

void TankController::OnPointerUp() {
    const Level* level = gameObject().GetComponentInParent<Level>();
    if (!level || !level->enableMovement) return;
    if (const GameManager* gm = GameManager::Instance(); gm && gm->gameStatus == GameStatus::FAIL) return;
    if (inMoveLock || inRoad) return;

    endInput = PointerViewportPoint(scene().input());
    inMoveLock = true;
    const Ref<TankController> self = this;
    Move(endInput - startInput, [self] {
        if (TankController* tank = self.Get()) tank->inMoveLock = false;
    });
}

void TankController::Move(Vector3 diff, TweenCallback action) {
    const Vector3 f = transform().forward();
    const bool forward = DrivesForward(f, diff);

    float s = 0;
    ObjectHandle blocking;
    if (const RaycastCalculate* sensor = gameObject().GetComponent<RaycastCalculate>()) {
        s = forward ? sensor->closestForwardDistance : sensor->closestBackwardDistance;
        blocking = forward ? sensor->forwardTank : sensor->backwardTank;
    }

    const Vector3 p = transform().position();
    const Vector3 d = forward ? f : -f;
    const Vector3 bumpEnd = p + d * (s + kOvershoot);
    const Vector3 restEnd = p + d * (s - kStopShort);

    const ObjectHandle self = gameObject().handle();
    Sequence drive = tween::NewSequence(scene().tweens());
    drive.Append(tween::Move(transform(), bumpEnd, s / kBumpSpeed).SetEase(Ease::Linear).OnComplete([blocking, self] {
        GameObject* other = blocking.Get();
        GameObject* me = self.Get();
        if (!other || other->isDestroying() || !me) return;
        if (TankController* bumped = other->GetComponent<TankController>()) bumped->Shake(me->transform());
    }));
    drive.Append(tween::Move(transform(), restEnd, Vector3::Distance(bumpEnd, restEnd) / kBackOffSpeed)
                     .SetEase(Ease::OutCirc));
    if (action) drive.OnComplete(std::move(action));
    sequence = drive;
}

void TankController::Shake(Transform& otherTruckTransform) {
    const Vector3 v = (otherTruckTransform.position() - transform().position()).normalized();
    const Vector3 strength =
        std::fabs(v.z) > std::fabs(v.x) ? Vector3{0, 0, kShakeStrength} : Vector3{kShakeStrength, 0, 0};
    tween::ShakeRotation(transform(), kShakeSeconds, strength, kShakeVibrato, kShakeRandomness, true,
                         ShakeRandomness::Harmonic);
}

void TankController::MoveEnabled(bool enabled) { isMoveEnabled = enabled; }

void TankController::OnTriggerEnter(GameObject& other) {
    if (!other.CompareTag("Road") || inRoad) return;
    inRoad = true;
    // Killed, not completed: no shake and no unlock. The tank stays locked out of swipes for good.
    sequence.Kill();

    const GameObject* target = pathProjectorTarget.Get();
    if (!target) return;
    const Vector3 t = target->transform().position();
    const Quaternion r = target->transform().rotation();
    const Vector3 p = transform().position();
    const Vector3 e{t.x, p.y, t.z};

    const Ref<TankController> self = this;
    Sequence entry = tween::NewSequence(scene().tweens());
    entry.Append(tween::Move(transform(), e, (e - p).magnitude() / kRoadEntrySpeed).SetEase(Ease::OutSine));
    // The joined move holds the tank on the entry point while it turns.
    entry.Append(tween::Rotate(transform(), r, kRoadTurnSeconds));
    entry.Join(tween::Move(transform(), e, kRoadTurnSeconds));
    entry.OnComplete([self] {
        if (TankController* tank = self.Get()) tank->OnRoad();
    });
}

void TankController::OnRoad() {
    PathProjector* projector = pathProjector.Get();
    Path* path = projector ? projector->path().Get() : nullptr;
    if (!path) return;

    PathFollower& follower = gameObject().AddComponent<PathFollower>();
    follower.SetPath(path);
    const double q = path->Project(transform().position());
    follower.SetPercent(q);
    MoveOnPathRoutine(static_cast<float>(q));
    // The road controller looks for the follower, so it must be in place by now.
    RoadController::WithInstance([this](RoadController& rc) { rc.AddRoadTank(transform()); });
}

RoutineHandle TankController::MoveOnPathRoutine(float currentPercent) { return StartRoutine(MoveOnPath(currentPercent)); }

Routine TankController::MoveOnPath(float currentPercent) {
    // The routine ends with this component, so `this` stays valid across its waits.
    const Ref<PathFollower> follower = gameObject().GetComponent<PathFollower>();
    const Path* path = follower ? follower->path().Get() : nullptr;
    const float totalLength = path ? path->length() : 0.0f;
    const Ref<TankFightController> fight = gameObject().GetComponent<TankFightController>();
    const FrameTime& clock = scene().time();
    co_await NextFrame();
    while (true) {
        // A wreck leaves the road at once: the follower would put it back on the path every frame,
        // over the blast's throw, and carry it to the end to win.
        if (const TankFightController* f = fight.Get(); f && f->isDead) co_return;
        if (isMoveEnabled) {
            // A road of no length is already at its end: nothing to drive, and no length to divide by.
            if (totalLength > 0.0f) currentPercent += (clock.deltaTime * kPathSpeed) * (1.0f / totalLength);
            if (PathFollower* f = follower.Get()) f->SetPercent(currentPercent);
            if (currentPercent * totalLength > totalLength - kWinDistance) {
                if (Level* level = gameObject().GetComponentInParent<Level>()) level->ChangeTentColor(true);
                co_return;
            }
        }
        co_await NextFrame();
    }
}

void TankController::OnDestroy() {
    // The target is a root object of its own; without this every destroyed tank would leave one.
    if (GameObject* target = pathProjectorTarget.Get()) target->scene().Destroy(*target);
}

}  // namespace yf
