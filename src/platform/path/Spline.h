#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Vector3.h"

namespace yf {

// Double-precision 3-vector for the curve's own arithmetic; the scene works in floats.
struct Vec3d {
    double x = 0, y = 0, z = 0;

    constexpr Vec3d() = default;
    constexpr Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3d(Vector3 v) : x(v.x), y(v.y), z(v.z) {}
    constexpr Vector3 ToFloat() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    constexpr Vec3d operator+(Vec3d o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3d operator-(Vec3d o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    static constexpr double Dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    constexpr double sqrMagnitude() const { return Dot(*this, *this); }
};

// A smooth curve through control points, in the space of those points: centripetal Catmull-Rom
// (alpha 0.5, so no cusps or self-loops within a span and no overshoot on straight runs), with
// mirrored end points so that each end leaves along its first chord. Each span is kept as a cubic
// in its own parameter t in [0, 1]; the global parameter u runs from 0 to spanCount, span floor(u).
//
// Arc length: every span is cut into sub-intervals of equal t, each measured by Gauss-Legendre
// quadrature; within a sub-interval length and t map to each other by cubic Hermite curves whose
// end slopes are the curve's speed there, which keeps equal steps of length equal to within about
// 1e-4 of their size. Positions along the curve are distances s from its start; s -> t and t -> s agree to
// far below a float's precision, so projecting a point and evaluating the answer land on the same
// spot.
//
// Nearest point: spans are cut into gently turning pieces, each bounded by its chord and the
// largest gap between chord and curve. Runs of consecutive pieces form leaves and runs of leaves
// form blocks (a road rarely folds back, so index order is already a good spatial grouping); their
// boxes, scanned flat (a few dozen, which vectorises better than walking a tree), give lower
// bounds, and every piece that could still hold a nearer point is solved exactly on its cubic by
// safeguarded Halley iteration. The answer is the nearest point of the true curve, not of a polyline.
//
// Most queries skip that scan. Each piece knows its clearance G, a lower bound on its distance to
// every piece more than kWindow (two) pieces away: once the nearest point found lies at distance d with
// 2 d <= G, no far piece can be nearer. Within the window, a curvature bound 1/R does the same
// without solving the neighbours: the squared distance is strictly convex along the curve inside
// radius R of the query, so a local minimum at distance d has no rival within arc a = 2.09 d of
// it when d + a < R, and past that arc the chord-arc bound for curves of curvature <= 1/R keeps
// every point at least 2 d from it. Each piece stores the largest d that passes both tests.
// Points on or near the road (a tank driving on it, a projector beside it) are settled that way.
class Spline {
public:
    // Rebuilds everything from the points; consecutive duplicates are dropped. Fewer than two
    // distinct points give a curve of length 0 that sits at the first point (or at the origin).
    void Build(const std::vector<Vector3>& points);

    double length() const { return length_; }
    // 1 / length, 0 for a degenerate curve: turns distances into percents without a division.
    double percentPerUnit() const { return percentPerUnit_; }
    bool degenerate() const { return spans_.empty(); }
    int spanCount() const { return static_cast<int>(spans_.size()); }

    // s is clamped to [0, length].
    Vec3d PositionAt(double s) const;
    // Unit tangent in the direction of growing s; zero for a degenerate curve.
    Vec3d TangentAt(double s) const;
    // Both at once, the same values as PositionAt and TangentAt, with one look-up of s.
    void PoseAt(double s, Vec3d& position, Vec3d& tangent) const;

    // Distance along the curve of the point nearest to q.
    double Project(Vec3d q) const;
    // The same answer; the search starts from the curve near hintS, which makes it cheap when
    // hintS is close. On an exact tie the point near the hint is kept.
    double Project(Vec3d q, double hintS) const;

    // Points along the curve every few tenths of a unit, for drawing.
    const std::vector<Vector3>& samplePositions() const { return samplePos_; }

private:
    struct Span {
        Vec3d c0, c1, c2, c3;  // C(t) = c0 + c1 t + c2 t^2 + c3 t^3
        uint32_t firstSample = 0;
        uint32_t subdivisions = 0;
        uint32_t firstPiece = 0;
        uint32_t pieces = 0;
    };
    // A stretch [t0, t1] of one span: the curve lies within `radius` of the chord origin..origin+edge.
    struct Piece {
        Vector3 origin, edge;
        float invSqrLength = 0;
        float radius = 0;
        uint32_t span = 0;
        float t0 = 0, t1 = 1;
        float clearance = 0;
        float certainRadius = 0;  // a local minimum this near is the nearest point of the curve
    };
    // Axis-aligned boxes, one array per bound so that scanning them vectorises; padded to a
    // multiple of kBoxLanes with boxes far away.
    struct Boxes {
        std::vector<float> loX, loY, loZ, hiX, hiY, hiZ;
        void Clear();
        void Add(Vector3 lo, Vector3 hi);
        void Pad();
        // Squared distances from q to boxes [first, first + count) into out.
        void SqrDistances(Vector3 q, size_t first, size_t count, float* out) const;
    };
    struct Nearest {
        double t = 0;  // on the piece's span
        uint32_t span = 0;
        double sqrDistance = std::numeric_limits<double>::infinity();
        uint32_t piece = UINT32_MAX;
        bool local = false;  // a local minimum of the distance along the whole curve
        // The root, taken once per improvement and only when pruning needs it.
        float Distance() {
            if (rootOf != sqrDistance) root = static_cast<float>(std::sqrt(sqrDistance)), rootOf = sqrDistance;
            return root;
        }
        float root = std::numeric_limits<float>::infinity();
        double rootOf = std::numeric_limits<double>::infinity();
    };

    void Evaluate(double u, Vec3d& c, Vec3d& d1, Vec3d& d2) const;
    Vec3d PositionAtU(double u) const;
    // The unit tangent at u from the derivative there.
    Vec3d UnitTangent(double u, Vec3d d1) const;
    // The unit direction of the chord around u, for a derivative too short to give one.
    Vec3d ChordTangent(double u) const;
    double UAtS(double s) const;
    double SAtU(double u) const;
    double SAtSpan(uint32_t span, double t) const;
    uint32_t SampleAtS(double s) const;
    void BuildPieces();
    void BuildBoxes();
    void BuildClearances();
    void BuildCertainRadii();
    bool SolveWindow(Vec3d q, Vector3 qf, uint32_t& lo, uint32_t& hi, Nearest& best) const;
    bool AtCurveEnd(const Piece& piece, double t) const;
    bool Certain(const Nearest& best) const {
        if (best.piece == UINT32_MAX || !best.local) return false;
        float r = pieces_[best.piece].certainRadius;
        return best.sqrDistance <= double(r) * r;
    }
    float ChordSqrDistance(Vector3 qf, uint32_t piece, float& along) const;
    // Solves the piece unless its chord rules it out; startT < 0 starts from the chord's answer.
    void SolvePiece(Vec3d q, Vector3 qf, uint32_t piece, double startT, Nearest& best) const;
    void SolveCubic(Vec3d q, uint32_t piece, double startT, float along, Nearest& best) const;
    void SolveLeaf(Vec3d q, Vector3 qf, size_t leaf, Nearest& best) const;
    void Search(Vec3d q, Nearest& best) const;

    std::vector<Span> spans_;
    // One per sample, with what the sub-interval from it to the next sample needs, together so
    // that a lookup reads one cache line. The last sample ends the curve.
    struct Sample {
        double s = 0;  // non-decreasing
        double u = 0;
        double inverseLength = 0;     // 1 / (next s - s), 0 for a sub-interval of no length
        double slopeStart = 1, slopeEnd = 1;  // speed at the ends over the mean speed: s over t
        double inverseSlopeStart = 1, inverseSlopeEnd = 1;  // the same for t over s
    };
    std::vector<Sample> samples_;
    // Equal stretches of length (as many as samples): the first sample in each, and u at its
    // start with its change across it, for a one-read start from a hint.
    struct Bucket {
        uint32_t sample = 0;
        double u = 0, du = 0;
    };
    std::vector<Bucket> buckets_;
    double bucketScale_ = 0;  // buckets per unit of length
    std::vector<Vector3> samplePos_;
    std::vector<Piece> pieces_;
    // The chords of each leaf's pieces side by side, for testing four at once; unused lanes of
    // the last leaf lie far away.
    struct LeafChords {
        float originX[4], originY[4], originZ[4], edgeX[4], edgeY[4], edgeZ[4], invSqrLength[4], radius[4];
    };
    std::vector<LeafChords> leafChords_;
    Boxes leafBoxes_;   // leaf i: pieces [i * kLeafPieces, ...)
    Boxes blockBoxes_;  // block i: leaves [i * kBlockLeaves, ...)
    size_t leafCount_ = 0, blockCount_ = 0;
    Vec3d single_;
    double length_ = 0;
    double percentPerUnit_ = 0;
};

}  // namespace yf
