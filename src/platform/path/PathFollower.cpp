#include "platform/path/PathFollower.h"

#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

namespace yf {

namespace {

double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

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
    setFromCode_ = true;
    positioned_ = true;
    if (!follow) {
        percent_ = Clamp01(p->PercentAtDistance(distance));
        return;
    }
    // The frame's percent is clamped already, so clamping it again keeps its bits: the frame is
    // the one at the follower's percent.
    const Path::Frame& f = p->EvaluateFrameAtDistance(distance, applyRotation && faceBackward);
    percent_ = Clamp01(f.percent);
    PlaceAt(f);
}

void PathFollower::SetOffset(Vector2 offset) {
    setFromCode_ = true;
    offset_ = offset;
    if (positioned_) Place();
}

void PathFollower::Place() {
    Path* p = path_.Get();
    if (follow && p) PlaceOn(*p);
}

void PathFollower::PlaceOn(const Path& path) { PlaceAt(path.EvaluateFrame(percent_, applyRotation && faceBackward)); }

void PathFollower::PlaceAt(const Path::Frame& f) {
    Transform& t = transform();
    const Vector3 position = f.position + (f.right * offset_.x + f.up * offset_.y);
    if (applyRotation)
        t.SetPositionAndRotation(position, f.facing);
    else
        t.SetPosition(position);
}

}  // namespace yf
