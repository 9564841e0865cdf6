#include "platform/path/Path.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "platform/render/Gizmos.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

namespace yf {

namespace {

// NaN counts as 0, so bad input lands on the path's start rather than poisoning positions.
double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

bool IsIdentity(Quaternion q) { return q.x == 0 && q.y == 0 && q.z == 0; }
bool IsOne(Vector3 s) { return s.x == 1 && s.y == 1 && s.z == 1; }

}  // namespace

void Path::Awake() { curve(); }

void Path::Reflect(Reflector& r) {
    r.Field("points", points_, true);
    dirty_ = true;
    ++pointsVersion_;
    // A missing or empty list is reported by the reader. A road of no length leads nowhere, and
    // whatever moves along it would divide by its length. Only a visitor that takes faults needs
    // the curve now; for any other the next use makes it (Awake, for a clone).
    if (points_.empty() || !r.TakesFaults() || !curve().degenerate()) return;
    if (points_.size() == 1)
        r.Invalid("points", "a path needs at least two control points, got 1");
    else
        r.Invalid("points", "a path needs two different control points: all " + std::to_string(points_.size()) +
                                " lie at one point, so it has no length");
}

void Path::OnDrawGizmos(Gizmos& gizmos) {
    const auto& samples = curve().samplePositions();
    gizmos.color = Color{1.0f, 0.8f, 0.1f, 1.0f};
    for (size_t i = 0; i + 1 < samples.size(); ++i)
        gizmos.DrawLine(ToWorldPoint(samples[i]), ToWorldPoint(samples[i + 1]));
}

void Path::SetPoints(std::vector<Vector3> points) {
    points_ = std::move(points);
    dirty_ = true;
    ++pointsVersion_;
    curve();
}

const Spline& Path::curve() const {
    if (dirty_) {
        curve_.Build(points_);
        dirty_ = false;
    }
    return curve_;
}

const Path::Chain* Path::RemakeChain() const {
    const Transform& self = transform();
    // Reading the world pose makes every later change on the chain move the pose version.
    self.position();
    chain_.of = &self;
    chain_.version = self.poseVersion();
    chain_.plain = true;
    chain_.count = 0;
    for (const Transform* t = &self; t; t = t->parent()) {
        if (chain_.count == kMaxPlainChain || !IsOne(t->localScale()) || !IsIdentity(t->localRotation())) {
            chain_.plain = false;
            break;
        }
        chain_.steps[chain_.count++] = t->localPosition();
    }
    return chain_.plain ? &chain_ : nullptr;
}

// Inline here: every query asks it once or twice.
inline const Path::Chain* Path::PlainChain() const {
    const Transform& self = transform();
    if (chain_.of != &self || chain_.version != self.poseVersion()) [[unlikely]]
        return RemakeChain();
    return chain_.plain ? &chain_ : nullptr;
}

// Inline, with the chain that only shifts (every shipped road) first: every pose ends here.
inline Vector3 Path::ToWorldPoint(Vector3 p) const {
    if (const Chain* chain = PlainChain()) [[likely]] {
        for (int i = 0; i < chain->count; ++i) p += chain->steps[i];
        return p;
    }
    return ToWorldPointThroughChain(p);
}

Vector3 Path::ToWorldPointThroughChain(Vector3 p) const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (Vector3 s = t->localScale(); !IsOne(s)) p = Vector3::Scale(s, p);
        if (Quaternion r = t->localRotation(); !IsIdentity(r)) p = r * p;
        p += t->localPosition();
    }
    return p;
}

inline Vector3 Path::ToWorldDirection(Vector3 d) const {
    if (PlainChain()) return d;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (Vector3 s = t->localScale(); !IsOne(s)) d = Vector3::Scale(s, d);
        if (Quaternion r = t->localRotation(); !IsIdentity(r)) d = r * d;
    }
    return d;
}

// Inline, as ToWorldPoint: every projection starts here.
inline Vector3 Path::ToLocalPoint(Vector3 p) const {
    if (const Chain* chain = PlainChain()) [[likely]] {
        for (int i = chain->count; i-- > 0;) p -= chain->steps[i];
        return p;
    }
    return ToLocalPointThroughChain(p);
}

Vector3 Path::ToLocalPointThroughChain(Vector3 p) const {
    constexpr int kMaxDepth = 32;
    const Transform* chain[kMaxDepth];
    int depth = 0;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (depth == kMaxDepth) return transform().InverseTransformPoint(p);
        chain[depth++] = t;
    }
    while (depth > 0) {
        const Transform& t = *chain[--depth];
        p -= t.localPosition();
        if (Quaternion r = t.localRotation(); !IsIdentity(r)) p = Quaternion::Inverse(r) * p;
        if (Vector3 s = t.localScale(); !IsOne(s))
            p = {s.x != 0 ? p.x / s.x : 0, s.y != 0 ? p.y / s.y : 0, s.z != 0 ? p.z / s.z : 0};
    }
    return p;
}

float Path::worldScale() const {
    Vector3 s = transform().lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

Vector3 Path::GetPointPosition(int i) const {
    if (points_.empty()) return ToWorldPoint(Vector3::zero());
    i = std::clamp(i, 0, pointCount() - 1);
    return ToWorldPoint(points_[static_cast<size_t>(i)]);
}

float Path::length() const { return static_cast<float>(curve().length()) * worldScale(); }

Vector3 Path::EvaluatePosition(double percent) const {
    const Spline& c = curve();
    return ToWorldPoint(c.PositionAt(Clamp01(percent) * c.length()).ToFloat());
}

inline Vector3 Path::WorldTangent(Vector3 local) const {
    Vector3 world = ToWorldDirection(local).normalized();
    return world.sqrMagnitude() > 0 ? world : transform().forward();
}

Vector3 Path::EvaluateDirection(double percent) const {
    const Spline& c = curve();
    return WorldTangent(c.TangentAt(Clamp01(percent) * c.length()).ToFloat());
}

Quaternion Path::RotationAlong(Vector3 local) const {
    // With the chain's record up to date, its version tells whether the chain (and the object's
    // forward) is still the one the kept rotation was made on.
    PlainChain();
    const uint32_t bits[3] = {std::bit_cast<uint32_t>(local.x), std::bit_cast<uint32_t>(local.y),
                              std::bit_cast<uint32_t>(local.z)};
    if (turn_.of == chain_.of && turn_.version == chain_.version && turn_.tangentBits[0] == bits[0] &&
        turn_.tangentBits[1] == bits[1] && turn_.tangentBits[2] == bits[2])
        return turn_.rotation;
    turn_.rotation = Quaternion::LookRotation(WorldTangent(local), Vector3::up());
    turn_.of = chain_.of;
    turn_.version = chain_.version;
    std::copy(bits, bits + 3, turn_.tangentBits);
    return turn_.rotation;
}

Quaternion Path::EvaluateRotation(double percent) const {
    const Spline& c = curve();
    return RotationAlong(c.TangentAt(Clamp01(percent) * c.length()).ToFloat());
}

void Path::EvaluatePose(double percent, Vector3& position, Quaternion& rotation) const {
    const Spline& c = curve();
    Vec3d p, tangent;
    c.PoseAt(Clamp01(percent) * c.length(), p, tangent);
    position = ToWorldPoint(p.ToFloat());
    rotation = RotationAlong(tangent.ToFloat());
}

template <class PercentOf>
const Path::Frame& Path::KeptOrMade(uint64_t queryBits, bool byDistance, bool backward, PercentOf percentOf) const {
    // With the chain's record up to date, its owner and version stand for the chain's pose (and
    // so for the length a distance is measured by), and the points' version for the curve; what
    // else goes in is the query itself.
    PlainChain();
    KeptFrame& k = frame_;
    if (k.of == chain_.of && k.version == chain_.version && k.points == pointsVersion_ && k.queryBits == queryBits &&
        k.byDistance == byDistance && k.backward == backward)
        return k.value;
    Frame& f = k.value;
    f.percent = percentOf();
    EvaluatePose(f.percent, f.position, f.rotation);
    f.right = f.rotation * Vector3::right();
    f.up = f.rotation * Vector3::up();
    // Half a turn about up, made once.
    static const Quaternion turn = Quaternion::AngleAxis(180.0f, Vector3::up());
    f.facing = backward ? f.rotation * turn : f.rotation;
    // Read after the pose: a chain remade on the way is the one the pose was made on.
    k.of = chain_.of;
    k.version = chain_.version;
    k.points = pointsVersion_;
    k.queryBits = queryBits;
    k.byDistance = byDistance;
    k.backward = backward;
    return f;
}

const Path::Frame& Path::MakeFrame(double percent, bool backward) const {
    return KeptOrMade(std::bit_cast<uint64_t>(percent), false, backward, [percent] { return percent; });
}

const Path::Frame& Path::MakeFrameAtDistance(float distance, bool backward) const {
    return KeptOrMade(std::bit_cast<uint32_t>(distance), true, backward, [&] { return PercentAtDistance(distance); });
}

double Path::PercentAtDistance(float distance) const {
    float l = length();
    return l > 0 ? Clamp01(static_cast<double>(distance) / l) : 0.0;
}

float Path::DistanceAtPercent(double percent) const { return static_cast<float>(Clamp01(percent) * length()); }

Vector3 Path::PositionAtDistance(float distance) const { return EvaluatePosition(PercentAtDistance(distance)); }

double Path::Project(Vector3 worldPoint) const {
    const Spline& c = curve();
    if (c.degenerate()) return 0;
    return c.Project(Vec3d(ToLocalPoint(worldPoint))) * c.percentPerUnit();
}

double Path::Project(Vector3 worldPoint, double hint) const {
    const Spline& c = curve();
    if (c.degenerate()) return 0;
    return c.Project(Vec3d(ToLocalPoint(worldPoint)), Clamp01(hint) * c.length()) * c.percentPerUnit();
}

}  // namespace yf
