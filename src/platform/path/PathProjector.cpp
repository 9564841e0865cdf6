#include "platform/path/PathProjector.h"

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

void PathProjector::Update() {
    Path* p = path_.Get();
    GameObject* target = target_.Get();
    if (!p || !target) return;
    Vector3 from = transform().position();
    percent_ = hasPercent_ ? p->Project(from, percent_) : p->Project(from);
    hasPercent_ = true;
    if (applyPosition) target->transform().SetPosition(p->EvaluatePosition(percent_));
    if (applyRotation) target->transform().SetRotation(p->EvaluateRotation(percent_));
}

}  // namespace yf
