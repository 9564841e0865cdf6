#pragma once

#include "platform/path/Path.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

// Keeps a target object on the path point nearest to its own object, turned the way the path runs
// there: every frame it projects its object's world position onto the path (starting from the
// last answer, which makes the search cheap while the object moves a little) and moves the target,
// applying position and rotation by its settings. Without a path or a target it does nothing.
class PathProjector : public Component {
    YF_COMPONENT(PathProjector)
public:
    void Update() override;
    // `path`, `target`, `applyPosition`, `applyRotation`.
    void Reflect(Reflector& r) override;

    void SetPath(Ref<Path> path);
    Ref<Path> path() const { return path_; }
    void SetTarget(ObjectHandle target) { target_ = target; }
    ObjectHandle target() const { return target_; }
    // The last projection (0 before the first).
    double percent() const { return percent_; }

    bool applyPosition = true;
    bool applyRotation = true;

private:
    Ref<Path> path_;
    ObjectHandle target_;
    double percent_ = 0;
    bool hasPercent_ = false;
};

}  // namespace yf
