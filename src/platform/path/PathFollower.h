#pragma once

#include "platform/math/Vector2.h"
#include "platform/path/Path.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

// Puts its object on a path at a percent (or distance), shifted by `offset` in the path's frame:
// x along the path's right vector, y along its up vector. With `applyRotation` the object also
// turns the way the path runs (the opposite way with `faceBackward`; the offset still uses the
// path's own right and up).
//
// It places its object only when told: when its percent, distance, offset or path is set, and once
// in Start. It never places by itself each frame, so once a caller stops setting it, physics and
// tweens own the object again (a destroyed tank is thrown off the road). With `follow` off it
// places nothing, though its percent still changes.
//
// Until it has a position (a percent or distance set from code, or a path given in its settings)
// setting its path or offset, and its Start, leave the object where it stands: a follower that
// was only handed a path does not jump its object to the path's start.
class PathFollower : public Component {
    YF_COMPONENT(PathFollower)
public:
    void Awake() override;
    void Start() override;
    // `path`, `percent`, `offset`, `follow`, `applyRotation`, `faceBackward`.
    void Reflect(Reflector& r) override;

    void SetPath(Ref<Path> path);
    Ref<Path> path() const { return path_; }
    double percent() const { return percent_; }
    // Clamped to [0, 1].
    void SetPercent(double percent);
    // World units from the path's start, from the percent.
    float distance() const;
    // Clamped to the path; needs a path (does nothing without one).
    void SetDistance(float distance);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);

    bool follow = true;
    bool applyRotation = true;
    bool faceBackward = false;

private:
    void Place();
    // Place on the follower's path, resolved by the caller, or at its frame there.
    void PlaceOn(const Path& path);
    void PlaceAt(const Path::Frame& frame);

    Ref<Path> path_;
    double percent_ = 0;
    Vector2 offset_;
    bool positioned_ = false;
    bool setFromCode_ = false;
};

}  // namespace yf
