#include "platform/path/PathProjector.h"

#include <bit>
#include <utility>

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

bool PathProjector::TakeAnswerBefore(uint64_t hintBits) {
    // Called with the last answer made where the object stands now, on the path as it is: an
    // answer before it that was made there too, from this hint, is the one projecting would give.
    const Projection& k = last_;
    for (Projection& b : before_) {
        if (b.valid && b.hinted == hasPercent_ && b.hintBits == hintBits && b.fromBits[0] == k.fromBits[0] &&
            b.fromBits[1] == k.fromBits[1] && b.fromBits[2] == k.fromBits[2] && b.path == k.path &&
            b.pathPose == k.pathPose && b.pathPoints == k.pathPoints) {
            std::swap(last_, b);
            percent_ = last_.percent;
            return true;
        }
    }
    before_[nextBefore_] = k;
    nextBefore_ = (nextBefore_ + 1) % kKeptBefore;
    return false;
}

void PathProjector::Reproject(const Path& p, Vector3 from, uint64_t hintBits, uint32_t poseVersion,
                              uint32_t pointsVersion) {
    percent_ = hasPercent_ ? p.Project(from, percent_) : p.Project(from);
    Projection& k = last_;
    k.valid = true;
    k.fromBits[0] = std::bit_cast<uint32_t>(from.x);
    k.fromBits[1] = std::bit_cast<uint32_t>(from.y);
    k.fromBits[2] = std::bit_cast<uint32_t>(from.z);
    k.hinted = hasPercent_;
    k.hintBits = hintBits;
    k.path = path_.raw;
    k.pathPose = poseVersion;
    k.pathPoints = pointsVersion;
    k.percent = percent_;
    k.positionMade = k.rotationMade = false;  // the kept pose belonged to the old answer
}

// Inline in Update: a standing object goes no further, and this runs for every projector every frame.
[[gnu::always_inline]] inline void PathProjector::Project(const Path& p, Vector3 from) {
    // Reading the path's pose refreshes its world values, so that its pose version moves with the
    // next change of the path object or of an ancestor.
    const Transform& pathPose = p.transform();
    pathPose.position();
    const uint32_t fromBits[3] = {std::bit_cast<uint32_t>(from.x), std::bit_cast<uint32_t>(from.y),
                                  std::bit_cast<uint32_t>(from.z)};
    const uint64_t hintBits = hasPercent_ ? std::bit_cast<uint64_t>(percent_) : 0;
    const uint32_t poseVersion = pathPose.poseVersion(), pointsVersion = p.pointsVersion();
    // Compared and written in place: this runs for every projector every frame.
    auto standsAsFor = [&](const Projection& k) {
        return k.valid && k.fromBits[0] == fromBits[0] && k.fromBits[1] == fromBits[1] && k.fromBits[2] == fromBits[2] &&
               k.path == path_.raw && k.pathPose == poseVersion && k.pathPoints == pointsVersion;
    };
    Projection& k = last_;
    if (standsAsFor(k)) {
        if (k.hinted == hasPercent_ && k.hintBits == hintBits) {
            percent_ = k.percent;
            return;
        }
        // Only a standing object can meet an answer before the last again.
        if (TakeAnswerBefore(hintBits)) return;
    }
    Reproject(p, from, hintBits, poseVersion, pointsVersion);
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
    if (applyPosition && applyRotation && last_.positionMade && last_.rotationMade) {
        // The same as setting them in turn, through the target's parent once.
        target->transform().SetPositionAndRotation(last_.position, last_.rotation);
        return;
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
