#include "autoplay/Swipes.h"

#include "platform/engine/Engine.h"
#include "platform/input/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace yf::app {

namespace {

// The tank's own axis test: squared distance below (10^-5)^2, in floats.
bool Along(Vector3 f, Vector3 axis) {
    Vector3 d = f - axis;
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-5f * 1e-5f;
}

bool SamePose(const TankView& a, const TankView& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

}  // namespace

std::optional<SwipeMove> MoveFor(const TankView& tank, bool forward) {
    // The swipe rule: along +z a drag up drives forward, along -z a drag down; along +x a drag
    // right, along -x a drag left. Off the axes every drag drives backward.
    Vector2 up{0, kSwipeLength}, right{kSwipeLength, 0};
    Vector2 ahead;
    if (Along(tank.forward, {0, 0, 1}))
        ahead = up;
    else if (Along(tank.forward, {0, 0, -1}))
        ahead = up * -1.0f;
    else if (Along(tank.forward, {1, 0, 0}))
        ahead = right;
    else if (Along(tank.forward, {-1, 0, 0}))
        ahead = right * -1.0f;
    else if (forward)
        return std::nullopt;
    else
        ahead = up * -1.0f;
    SwipeMove m;
    m.tank = tank.handle;
    m.tankName = tank.name;
    m.forward = forward;
    m.delta = forward ? ahead : ahead * -1.0f;
    return m;
}

std::vector<SwipeMove> CandidateMoves(const LevelView& level) {
    std::vector<SwipeMove> moves;
    for (const TankView& t : level.tanks) {
        if (t.state != TankState::PARKED) continue;
        for (bool forward : {true, false})
            if (auto m = MoveFor(t, forward)) moves.push_back(*m);
    }
    return moves;
}

std::optional<SwipePoints> PointsFor(Engine& engine, const SwipeMove& move) {
    Camera* camera = Camera::main(engine.scene());
    GameObject* tank = move.tank.Get();
    if (!camera || !tank) return std::nullopt;
    Vector3 aim = tank->transform().position();
    if (const BoxCollider* box = tank->GetComponent<BoxCollider>(); box && !box->isTrigger)
        aim = tank->transform().TransformPoint(box->center + Vector3{0, box->size.y * 0.45f, 0});
    Vector3 v = camera->WorldToViewportPoint(aim);
    if (v.z <= 0) return std::nullopt;
    Vector3 press = camera->ViewportToScreenPoint({v.x, v.y, 0});
    Vector3 release = camera->ViewportToScreenPoint({v.x + move.delta.x, v.y + move.delta.y, 0});
    return SwipePoints{{press.x, press.y}, {release.x, release.y}};
}

void YardWatch::Update(const LevelView& level, bool playing) {
    bool still = true, parked = false;
    for (const TankView& t : level.tanks) {
        if (t.state == TankState::DRIVING || t.state == TankState::ENTERING) still = false;
        if (t.state != TankState::PARKED) continue;
        parked = true;
        bool found = false;
        for (const TankView& before : last_) {
            if (before.handle != t.handle) continue;
            found = true;
            if (!SamePose(before, t)) still = false;
        }
        // A tank seen for the first time has not shown that it stands still.
        if (!found) still = false;
    }
    settled_ = still;
    ready_ = still && parked && playing && level.movementEnabled && !level.done;
    last_ = level.tanks;
}

}  // namespace yf::app
