#include "platform/path/PathFollower.h"

#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

namespace yf {

namespace {

double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// Half a turn about up, made once: a soldier facing backward is placed every frame it walks.
const Quaternion& TurnedAround() {
    static const Quaternion turn = Quaternion::AngleAxis(180.0f, Vector3::up());
    return turn;
}

}  // namespace

void PathFollower::Awake() {
    // A path in the settings means the settings' percent is meant; code that sets the path
    // before this Awake (a sibling's Awake) has not given a position yet.
    if (!setFromCode_ && path_) positioned_ = true;
}

void PathFollower::Start() {
    if (positioned_) Place();
}

void PathFollower::Reflect(Reflector& r) {
    r.Field("path", path_);
    // Kept as a double; the settings hold a float, written back only when a visitor changed it.
    float p = static_cast<float>(percent_);
    r.Field("percent", p);
    if (p != static_cast<float>(percent_)) percent_ = Clamp01(p);
    r.Field("offset", offset_);
    r.Field("follow", follow);
    r.Field("applyRotation", applyRotation);
    r.Field("faceBackward", faceBackward);
}

void PathFollower::SetPath(Ref<Path> path) {
    setFromCode_ = true;
    path_ = path;
    if (positioned_) Place();
}

void PathFollower::SetPercent(double percent) {
    setFromCode_ = true;
    positioned_ = true;
    percent_ = Clamp01(percent);
    Place();
}

float PathFollower::distance() const {
    Path* p = path_.Get();
    return p ? p->DistanceAtPercent(percent_) : 0.0f;
}

void PathFollower::SetDistance(float distance) {
    Path* p = path_.Get();
    if (!p) return;
    SetPercent(p->PercentAtDistance(distance));
}

void PathFollower::SetOffset(Vector2 offset) {
    setFromCode_ = true;
    offset_ = offset;
    if (positioned_) Place();
}

void PathFollower::Place() {
    Path* p = path_.Get();
    if (!follow || !p) return;
    Vector3 position;
    Quaternion rotation;
    p->EvaluatePose(percent_, position, rotation);
    position += rotation * Vector3::right() * offset_.x + rotation * Vector3::up() * offset_.y;
    transform().SetPosition(position);
    if (applyRotation)
        transform().SetRotation(faceBackward ? rotation * TurnedAround() : rotation);
}

}  // namespace yf
