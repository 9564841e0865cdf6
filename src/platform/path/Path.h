#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/path/Spline.h"
#include "platform/scene/Component.h"

namespace yf {

// A road or walkway: a smooth curve through control points given in this object's local space
// (see Spline for the curve). Every query is in world space and goes through the object's
// transform at the moment of the call, so a path moves with its object (level clones are placed
// after they are built). Rotation and uniform scale are exact; under non-uniform scale lengths use
// the mean scale factor and projection finds the nearest point in local space.
//
// A position on the path is a percent in [0, 1] or a distance in world units from its start
// (percent 0); percent is proportional to length. Percents and distances given to it are clamped.
// A path with fewer than two distinct points has length 0 and sits at its first point, or at the
// object's position when it has none.
class Path : public Component {
    YF_COMPONENT(Path)
public:
    void Awake() override;
    // `points`: control points in local space, at least two.
    void Reflect(Reflector& r) override;
    void OnDrawGizmos(Gizmos& gizmos) override;

    // Replaces the control points (local space) and rebuilds the curve.
    void SetPoints(std::vector<Vector3> points);
    const std::vector<Vector3>& points() const { return points_; }
    // Counts the times the control points were replaced: while it and the object's pose version
    // stay the same, every query gives the same answer for the same input.
    uint32_t pointsVersion() const { return pointsVersion_; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    // World position of control point i (clamped to the valid range).
    Vector3 GetPointPosition(int i) const;

    // World length from percent 0 to 1.
    float length() const;
    Vector3 EvaluatePosition(double percent) const;
    // Unit tangent, pointing towards the path's end.
    Vector3 EvaluateDirection(double percent) const;
    // Looks along the direction with the world's up.
    Quaternion EvaluateRotation(double percent) const;
    // EvaluatePosition and EvaluateRotation at once, the same values for half the curve work.
    void EvaluatePose(double percent, Vector3& position, Quaternion& rotation) const;
    // EvaluatePose's values with what an object placed beside the path needs: the rotation's
    // right and up, and the rotation it faces (turned half round about up when `backward`).
    struct Frame {
        double percent = 0;  // as asked, or PercentAtDistance's for a distance
        Vector3 position;
        Quaternion rotation;
        Vector3 right, up;
        Quaternion facing;
    };
    // The last frame is kept while the percent or distance, the request, the control points and
    // the chain keep their bits and versions: the soldiers of a row walk at one distance, one after
    // another.
    const Frame& EvaluateFrame(double percent, bool backward) const {
        return Holds(std::bit_cast<uint64_t>(percent), false, backward) ? frame_.value : MakeFrame(percent, backward);
    }
    const Frame& EvaluateFrameAtDistance(float distance, bool backward) const {
        return Holds(std::bit_cast<uint32_t>(distance), true, backward) ? frame_.value
                                                                         : MakeFrameAtDistance(distance, backward);
    }
    Vector3 PositionAtDistance(float distance) const;
    double PercentAtDistance(float distance) const;
    float DistanceAtPercent(double percent) const;

    // Percent of the path point nearest to a world point, over the whole path.
    double Project(Vector3 worldPoint) const;
    // The same answer, found quickly when `hint` (an earlier answer) is near it; on an exact tie
    // the point near the hint wins.
    double Project(Vector3 worldPoint, double hint) const;

private:
    const Spline& curve() const;
    float worldScale() const;
    // Through the parent chain once, skipping identity rotations and unit scales (the usual
    // case): the same as the transform's world pose under uniform scale, at a fraction of the cost.
    Vector3 ToWorldPoint(Vector3 local) const;
    Vector3 ToWorldDirection(Vector3 local) const;
    // The world direction of a local tangent, or the object's forward where it has none.
    Vector3 WorldTangent(Vector3 local) const;
    Vector3 ToLocalPoint(Vector3 world) const;
    // Their walks for a chain that turns or scales.
    Vector3 ToWorldPointThroughChain(Vector3 local) const;
    Vector3 ToLocalPointThroughChain(Vector3 world) const;

    // The parent chain's translations, innermost first, when no transform on it turns or scales
    // (the usual road): a point then only moves by them, in the walk's order. Kept while the
    // object's pose version stays what it was just after a read of its world pose, which is as
    // long as the chain and every local pose on it keep their values.
    static constexpr int kMaxPlainChain = 8;
    struct Chain {
        const Transform* of = nullptr;
        uint32_t version = 0;
        bool plain = false;
        int count = 0;
        Vector3 steps[kMaxPlainChain];
    };
    // The rotation looking along a local tangent, with the world's up. A function of the tangent's
    // bits and the chain alone, so it is kept for the last tangent: on a straight road every
    // answer has the same one.
    Quaternion RotationAlong(Vector3 localTangent) const;
    struct Turn {
        const Transform* of = nullptr;
        uint32_t version = 0;
        uint32_t tangentBits[3] = {};
        Quaternion rotation;
    };

    // The chain's translations, or nullptr when some transform on it turns, scales or it is deeper.
    const Chain* PlainChain() const;
    // Reads the chain again, after its version moved.
    const Chain* RemakeChain() const;

    struct KeptFrame {
        const Transform* of = nullptr;
        uint32_t version = 0;
        uint32_t points = 0;
        uint64_t queryBits = 0;  // the percent's or the distance's
        bool byDistance = false;
        bool backward = false;
        Frame value;
    };
    // The kept frame answers the query, with the chain's record up to date: what the full look-up
    // would find without remaking anything. Inline, as every soldier asks every frame.
    bool Holds(uint64_t queryBits, bool byDistance, bool backward) const {
        const Transform& self = transform();
        const KeptFrame& k = frame_;
        return chain_.of == &self && chain_.version == self.poseVersion() && k.of == chain_.of &&
               k.version == chain_.version && k.points == pointsVersion_ && k.queryBits == queryBits &&
               k.byDistance == byDistance && k.backward == backward;
    }
    [[gnu::noinline]] const Frame& MakeFrame(double percent, bool backward) const;
    [[gnu::noinline]] const Frame& MakeFrameAtDistance(float distance, bool backward) const;
    // Takes the kept frame for the query, or makes it at the percent `percentOf` gives.
    template <class PercentOf>
    const Frame& KeptOrMade(uint64_t queryBits, bool byDistance, bool backward, PercentOf percentOf) const;

    std::vector<Vector3> points_;
    // Rebuilt on first use after the points change (content writes them through Reflect).
    mutable Spline curve_;
    mutable bool dirty_ = true;
    uint32_t pointsVersion_ = 0;
    mutable Chain chain_;
    mutable Turn turn_;
    mutable KeptFrame frame_;
};

}  // namespace yf
