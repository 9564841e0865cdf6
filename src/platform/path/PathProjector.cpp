#include "platform/path/PathProjector.h"

#include <bit>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

void PathProjector::Reflect(Reflector& r) {
    r.Field("path", path_);
    r.Field("target", target_);
    r.Field("applyPosition", applyPosition);
    r.Field("applyRotation", applyRotation);
}

void PathProjector::SetPath(Ref<Path> path) {
    path_ = path;
    hasPercent_ = false;  // an answer on another path is no hint
}

bool PathProjector::Projection::SameInput(const Projection& o) const {
    return fromBits[0] == o.fromBits[0] && fromBits[1] == o.fromBits[1] && fromBits[2] == o.fromBits[2] &&
           hinted == o.hinted && hintBits == o.hintBits && path == o.path && pathPose == o.pathPose &&
           pathPoints == o.pathPoints;
}

void PathProjector::Project(const Path& p, Vector3 from) {
    // Reading the path's pose refreshes its world values, so that its pose version moves with the
    // next change of the path object or of an ancestor.
    const Transform& pathPose = p.transform();
    pathPose.position();
    Projection key;
    key.fromBits[0] = std::bit_cast<uint32_t>(from.x);
    key.fromBits[1] = std::bit_cast<uint32_t>(from.y);
    key.fromBits[2] = std::bit_cast<uint32_t>(from.z);
    key.hinted = hasPercent_;
    key.hintBits = hasPercent_ ? std::bit_cast<uint64_t>(percent_) : 0;
    key.path = path_.raw;
    key.pathPose = pathPose.poseVersion();
    key.pathPoints = p.pointsVersion();
    if (last_.valid && last_.SameInput(key)) {
        percent_ = last_.percent;
        return;
    }
    percent_ = hasPercent_ ? p.Project(from, percent_) : p.Project(from);
    key.valid = true;
    key.percent = percent_;
    last_ = key;
}

void PathProjector::Update() {
    Path* p = path_.Get();
    GameObject* target = target_.Get();
    if (!p || !target) return;
    Project(*p, transform().position());
    hasPercent_ = true;
    // The kept pose belongs to the kept answer: made once per new answer, when first needed.
    if (applyPosition && applyRotation && !last_.positionMade && !last_.rotationMade) {
        p->EvaluatePose(percent_, last_.position, last_.rotation);
        last_.positionMade = last_.rotationMade = true;
    }
    if (applyPosition) {
        if (!last_.positionMade) {
            last_.position = p->EvaluatePosition(percent_);
            last_.positionMade = true;
        }
        target->transform().SetPosition(last_.position);
    }
    if (applyRotation) {
        if (!last_.rotationMade) {
            last_.rotation = p->EvaluateRotation(percent_);
            last_.rotationMade = true;
        }
        target->transform().SetRotation(last_.rotation);
    }
}

}  // namespace yf
