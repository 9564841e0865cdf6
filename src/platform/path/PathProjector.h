#pragma once

#include <cstdint>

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
    // The last frame's projection and what it was made from. A projection is a function of the
    // point, the hint, the control points and the path's pose alone, so when all of them are the
    // same to the bit the kept answer is the one projecting again would give. An object standing
    // still settles on an answer that is its own hint within a frame or two, and from then on
    // costs nothing; or on a few answers each of which is the next one's hint (the hint's piece
    // may round either way), so the answers before are kept too while the object stands.
    struct Projection {
        bool valid = false;
        uint32_t fromBits[3] = {};
        bool hinted = false;
        uint64_t hintBits = 0;
        ComponentHandle path;
        uint32_t pathPose = 0;
        uint32_t pathPoints = 0;

        double percent = 0;
        bool positionMade = false, rotationMade = false;
        Vector3 position;
        Quaternion rotation;
    };
    // Projects `from` (from the hint when there is one) or takes the kept answer.
    void Project(const Path& p, Vector3 from);
    // Projects anew and keeps the answer with what it was made from.
    [[gnu::noinline]] void Reproject(const Path& p, Vector3 from, uint64_t hintBits, uint32_t poseVersion,
                                     uint32_t pointsVersion);
    // With the last answer made where the object stands, on the path as it is, but from another
    // hint: takes a kept answer made the same way from this hint, or keeps the last one among them.
    [[gnu::noinline]] bool TakeAnswerBefore(uint64_t hintBits);

    Ref<Path> path_;
    ObjectHandle target_;
    double percent_ = 0;
    bool hasPercent_ = false;
    Projection last_;
    // Cycles of up to four answers are seen standing in the shipped levels.
    static constexpr int kKeptBefore = 3;
    Projection before_[kKeptBefore];
    int nextBefore_ = 0;  // the one to give up next
};

}  // namespace yf
