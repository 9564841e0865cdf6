#include "platform/path/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace yf {

namespace {

// Points closer than this count as one; a zero-length chord has no centripetal knot interval.
constexpr double kDuplicateDistance = 1e-6;
// Arc-length sub-intervals per span: about one per quarter unit of chord, fine enough for the
// Hermite map between length and t inside each one.
constexpr double kSampleSpacing = 0.25;
constexpr uint32_t kMinSubdivisions = 8;
constexpr uint32_t kMaxSubdivisions = 512;
// A search piece turns by at most this much, so the distance to it has one minimum unless the
// point lies beyond its centre of curvature (handled by also trying the piece's ends).
constexpr double kPieceTurnRadians = 30.0 * 3.14159265358979 / 180.0;
constexpr uint32_t kMaxPiecesPerSpan = 16;
// Pieces per leaf box, leaves per block box.
constexpr uint32_t kLeafPieces = 4;  // one SSE register of chords
constexpr size_t kBlockLeaves = 32;
// Block distances kept on the stack: curves up to 8192 pieces, a few thousand control points.
constexpr size_t kMaxBlocks = 64;
constexpr size_t kBoxLanes = 8;  // a multiple of the four SSE lanes
// Padding boxes sit this far out: their squared distance stays finite and loses every comparison.
constexpr float kFarAway = 1e18f;
constexpr uint32_t kNoPiece = UINT32_MAX;
// The solver stops once its step in t is this small; convergence is cubic, so the point it
// returns is far more precise than that (an error near 1e-10 of a span).
constexpr double kParameterTolerance = 5e-4;
// Pieces on each side of the best one that a query solves before trusting the clearance.
constexpr uint32_t kWindow = 2;

// Five-point Gauss-Legendre on [-1, 1]: exact for the speed of a straight cubic, and far below the
// sub-interval error for curved ones.
constexpr double kGaussNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
constexpr double kGaussWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};

struct SpanPoint {
    Vec3d c, d1, d2;
};

inline SpanPoint EvaluateCubic(Vec3d c0, Vec3d c1, Vec3d c2, Vec3d c3, double t) {
    return {c0 + (c1 + (c2 + c3 * t) * t) * t, c1 + (c2 * 2.0 + c3 * (3.0 * t)) * t, c2 * 2.0 + c3 * (6.0 * t)};
}

// Index of the smallest of `count` floats (a multiple of four), without a branch per element.
size_t ArgMin(const float* v, size_t count) {
#if defined(__SSE__)
    __m128 m = _mm_loadu_ps(v);
    for (size_t i = 4; i < count; i += 4) m = _mm_min_ps(m, _mm_loadu_ps(v + i));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    for (size_t i = 0; i < count; i += 4)
        if (int hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(v + i), m))) return i + static_cast<size_t>(__builtin_ctz(hit));
    return 0;
#else
    size_t best = 0;
    for (size_t i = 1; i < count; ++i)
        if (v[i] < v[best]) best = i;
    return best;
#endif
}

// Bit l set where v[l] < bound, for the kBlockLeaves entries of a block.
uint32_t LessMask(const float* v, float bound) {
    uint32_t mask = 0;
#if defined(__SSE__)
    const __m128 b = _mm_set1_ps(bound);
    for (size_t i = 0; i < kBlockLeaves; i += 4)
        mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(v + i), b))) << i;
#else
    for (size_t i = 0; i < kBlockLeaves; ++i) mask |= uint32_t(v[i] < bound) << i;
#endif
    return mask;
}

// The cubic from (0, 0) to (1, 1) with slopes a and b at its ends.
inline double Hermite(double x, double a, double b) {
    double x2 = x * x, x3 = x2 * x;
    return (3 * x2 - 2 * x3) + a * (x3 - 2 * x2 + x) + b * (x3 - x2);
}

// Shortest distance between segments p..p+u and q..q+v: the unconstrained closest pair, with
// one parameter clamped and the other re-solved, then clamped in turn.
double SegmentDistance(Vec3d p, Vec3d u, Vec3d q, Vec3d v) {
    const Vec3d w = p - q;
    const double a = Vec3d::Dot(u, u), b = Vec3d::Dot(u, v), c = Vec3d::Dot(v, v);
    const double d = Vec3d::Dot(u, w), e = Vec3d::Dot(v, w);
    const double denominator = a * c - b * b;
    double s = denominator > 1e-12 * a * c && denominator > 0 ? std::clamp((b * e - c * d) / denominator, 0.0, 1.0) : 0.0;
    double t = c > 0 ? (b * s + e) / c : 0.0;
    if (t < 0) {
        t = 0;
        s = a > 0 ? std::clamp(-d / a, 0.0, 1.0) : 0.0;
    } else if (t > 1) {
        t = 1;
        s = a > 0 ? std::clamp((b - d) / a, 0.0, 1.0) : 0.0;
    }
    return std::sqrt((w + u * s - v * t).sqrMagnitude());
}

Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace

void Spline::Build(const std::vector<Vector3>& points) {
    spans_.clear();
    samples_.clear();
    buckets_.clear();
    samplePos_.clear();
    pieces_.clear();
    leafChords_.clear();
    leafBoxes_.Clear();
    blockBoxes_.Clear();
    leafCount_ = blockCount_ = 0;
    length_ = percentPerUnit_ = 0;

    std::vector<Vec3d> p;
    p.reserve(points.size());
    for (Vector3 v : points) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;  // bad data
        Vec3d d(v);
        if (p.empty() || (d - p.back()).sqrMagnitude() > kDuplicateDistance * kDuplicateDistance) p.push_back(d);
    }
    single_ = p.empty() ? Vec3d{} : p.front();
    if (p.size() < 2) return;

    const size_t n = p.size();
    // Centripetal knot intervals: the square root of each chord length.
    std::vector<double> knot(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) knot[i] = std::sqrt(std::sqrt((p[i + 1] - p[i]).sqrMagnitude()));

    // Tangent at each point with respect to the knot parameter; the ends use mirrored neighbours
    // (2 P0 - P1 and 2 Pn - Pn-1), which makes the end tangent the first (last) chord.
    std::vector<Vec3d> tangent(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3d prev = i > 0 ? p[i - 1] : p[0] * 2.0 - p[1];
        Vec3d next = i + 1 < n ? p[i + 1] : p[n - 1] * 2.0 - p[n - 2];
        double dPrev = i > 0 ? knot[i - 1] : knot[0];
        double dNext = i + 1 < n ? knot[i] : knot[n - 2];
        tangent[i] = (p[i] - prev) * (1.0 / dPrev) - (next - prev) * (1.0 / (dPrev + dNext)) +
                     (next - p[i]) * (1.0 / dNext);
    }

    spans_.resize(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // Cubic Hermite over t in [0, 1] with the tangents scaled to this span's knot interval.
        Vec3d m0 = tangent[i] * knot[i];
        Vec3d m1 = tangent[i + 1] * knot[i];
        Span& s = spans_[i];
        s.c0 = p[i];
        s.c1 = m0;
        s.c2 = (p[i + 1] - p[i]) * 3.0 - m0 * 2.0 - m1;
        s.c3 = (p[i] - p[i + 1]) * 2.0 + m0 + m1;
        double chord = std::sqrt((p[i + 1] - p[i]).sqrMagnitude());
        s.subdivisions = static_cast<uint32_t>(
            std::clamp(std::ceil(chord / kSampleSpacing), double(kMinSubdivisions), double(kMaxSubdivisions)));
    }

    double s = 0;
    for (size_t i = 0; i < spans_.size(); ++i) {
        Span& span = spans_[i];
        span.firstSample = static_cast<uint32_t>(samples_.size());
        const double k = span.subdivisions;
        for (uint32_t j = 0; j < span.subdivisions; ++j) {
            double t0 = j / k, t1 = (j + 1) / k;
            Sample sample;
            sample.u = static_cast<double>(i) + t0;
            sample.s = s;
            samplePos_.push_back(EvaluateCubic(span.c0, span.c1, span.c2, span.c3, t0).c.ToFloat());
            double half = 0.5 * (t1 - t0), mid = 0.5 * (t0 + t1), piece = 0;
            for (int g = 0; g < 5; ++g) {
                Vec3d d = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, mid + half * kGaussNodes[g]).d1;
                piece += kGaussWeights[g] * std::sqrt(d.sqrMagnitude());
            }
            piece *= half;
            s += piece;
            // Slopes above 3 would let the cubic turn back; a curve this finely cut never gets near.
            double mean = piece / (t1 - t0);
            auto slope = [&](double t) {
                double speed = std::sqrt(EvaluateCubic(span.c0, span.c1, span.c2, span.c3, t).d1.sqrMagnitude());
                return mean > 0 ? std::clamp(speed / mean, 0.0, 3.0) : 1.0;
            };
            sample.slopeStart = slope(t0);
            sample.slopeEnd = slope(t1);
            // The inverse map's slopes are the reciprocals (kept within the same bound).
            sample.inverseSlopeStart = std::min(1 / std::max(sample.slopeStart, 1e-300), 3.0);
            sample.inverseSlopeEnd = std::min(1 / std::max(sample.slopeEnd, 1e-300), 3.0);
            sample.inverseLength = piece > 0 ? 1 / piece : 0.0;
            samples_.push_back(sample);
        }
    }
    Sample end;
    end.u = static_cast<double>(spans_.size());
    end.s = s;
    samples_.push_back(end);
    samplePos_.push_back(p.back().ToFloat());
    length_ = s;
    percentPerUnit_ = s > 0 ? 1 / s : 0;

    // Equal stretches of length, each pointing at the sample it starts in: distance lookups scan
    // a sample or two instead of searching.
    const size_t bucketCount = samples_.size();
    bucketScale_ = length_ > 0 ? static_cast<double>(bucketCount) / length_ : 0;
    buckets_.resize(bucketCount);
    uint32_t j = 0;
    for (size_t b = 0; b < bucketCount; ++b) {
        double start = static_cast<double>(b) / bucketScale_;
        while (j + 2 < samples_.size() && samples_[j + 1].s <= start) ++j;
        buckets_[b].sample = j;
    }
    for (size_t b = 0; b < bucketCount; ++b) {
        buckets_[b].u = UAtS(static_cast<double>(b) / bucketScale_);
        buckets_[b].du = UAtS(static_cast<double>(b + 1) / bucketScale_) - buckets_[b].u;
    }

    BuildPieces();
    BuildBoxes();
    BuildClearances();
    BuildCertainRadii();
}

void Spline::BuildPieces() {
    for (size_t i = 0; i < spans_.size(); ++i) {
        Span& span = spans_[i];
        // Total turning of the span's tangent, sampled.
        const int probes = 16;
        double turn = 0;
        Vec3d previous;
        for (int k = 0; k <= probes; ++k) {
            Vec3d d = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, double(k) / probes).d1;
            double m = std::sqrt(d.sqrMagnitude());
            if (m <= 0) continue;
            d = d * (1.0 / m);
            if (k > 0 && previous.sqrMagnitude() > 0)
                turn += std::acos(std::clamp(Vec3d::Dot(previous, d), -1.0, 1.0));
            previous = d;
        }
        span.firstPiece = static_cast<uint32_t>(pieces_.size());
        span.pieces = std::clamp<uint32_t>(static_cast<uint32_t>(std::ceil(turn / kPieceTurnRadians)), 1,
                                           kMaxPiecesPerSpan);
        for (uint32_t k = 0; k < span.pieces; ++k) {
            double t0 = double(k) / span.pieces, t1 = double(k + 1) / span.pieces;
            Vec3d a = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, t0).c;
            Vec3d b = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, t1).c;
            // Largest gap between the curve and the chord at the same fraction of t: it bounds the
            // distance both ways, so chord distance +- radius brackets the curve distance.
            double gap = 0;
            const int gapProbes = 32;
            for (int g = 1; g < gapProbes; ++g) {
                double f = double(g) / gapProbes;
                Vec3d c = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, t0 + f * (t1 - t0)).c;
                gap = std::max(gap, (c - (a + (b - a) * f)).sqrMagnitude());
            }
            // Margin for the probing and for the chord being stored in floats.
            double scale = 1 + std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z), std::abs(b.x), std::abs(b.y),
                                         std::abs(b.z)});
            Piece piece;
            piece.origin = a.ToFloat();
            piece.edge = b.ToFloat() - piece.origin;
            float sq = piece.edge.sqrMagnitude();
            piece.invSqrLength = sq > 0 ? 1.0f / sq : 0.0f;
            piece.radius = static_cast<float>(1.1 * std::sqrt(gap) + 1e-6 * scale);
            piece.span = static_cast<uint32_t>(i);
            piece.t0 = static_cast<float>(t0);
            piece.t1 = static_cast<float>(t1);
            pieces_.push_back(piece);
        }
    }
}

void Spline::Boxes::Clear() {
    for (auto* v : {&loX, &loY, &loZ, &hiX, &hiY, &hiZ}) v->clear();
}

void Spline::Boxes::Add(Vector3 lo, Vector3 hi) {
    loX.push_back(lo.x);
    loY.push_back(lo.y);
    loZ.push_back(lo.z);
    hiX.push_back(hi.x);
    hiY.push_back(hi.y);
    hiZ.push_back(hi.z);
}

void Spline::Boxes::Pad() {
    while (loX.size() % kBoxLanes != 0) Add({kFarAway, kFarAway, kFarAway}, {kFarAway, kFarAway, kFarAway});
}

void Spline::Boxes::SqrDistances(Vector3 q, size_t first, size_t count, float* out) const {
    const float *lx = loX.data() + first, *ly = loY.data() + first, *lz = loZ.data() + first;
    const float *hx = hiX.data() + first, *hy = hiY.data() + first, *hz = hiZ.data() + first;
#if defined(__SSE__)
    // Four boxes at a time; the arrays are padded to whole lanes. (Compilers will not turn the
    // scalar selects below into packed max on their own: max is not a select for NaN and -0.)
    const __m128 qx = _mm_set1_ps(q.x), qy = _mm_set1_ps(q.y), qz = _mm_set1_ps(q.z), zero = _mm_setzero_ps();
    for (size_t i = 0; i < count; i += 4) {
        __m128 dx = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(lx + i), qx), _mm_sub_ps(qx, _mm_loadu_ps(hx + i))), zero);
        __m128 dy = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(ly + i), qy), _mm_sub_ps(qy, _mm_loadu_ps(hy + i))), zero);
        __m128 dz = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(lz + i), qz), _mm_sub_ps(qz, _mm_loadu_ps(hz + i))), zero);
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
    }
#else
    for (size_t i = 0; i < count; ++i) {
        float dx = std::max(std::max(lx[i] - q.x, q.x - hx[i]), 0.0f);
        float dy = std::max(std::max(ly[i] - q.y, q.y - hy[i]), 0.0f);
        float dz = std::max(std::max(lz[i] - q.z, q.z - hz[i]), 0.0f);
        out[i] = dx * dx + dy * dy + dz * dz;
    }
#endif
}

void Spline::BuildBoxes() {
    const Vector3 big{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max()};
    leafCount_ = (pieces_.size() + kLeafPieces - 1) / kLeafPieces;
    blockCount_ = (leafCount_ + kBlockLeaves - 1) / kBlockLeaves;
    std::vector<Vector3> leafLo, leafHi;
    leafChords_.resize(leafCount_);
    for (size_t l = 0; l < leafCount_; ++l) {
        LeafChords& c = leafChords_[l];
        for (size_t i = 0; i < kLeafPieces; ++i) {
            size_t k = l * kLeafPieces + i;
            const Piece* p = k < pieces_.size() ? &pieces_[k] : nullptr;
            c.originX[i] = p ? p->origin.x : kFarAway;
            c.originY[i] = p ? p->origin.y : kFarAway;
            c.originZ[i] = p ? p->origin.z : kFarAway;
            c.edgeX[i] = p ? p->edge.x : 0;
            c.edgeY[i] = p ? p->edge.y : 0;
            c.edgeZ[i] = p ? p->edge.z : 0;
            c.invSqrLength[i] = p ? p->invSqrLength : 0;
            c.radius[i] = p ? p->radius : 0;
        }
        Vector3 lo = big, hi = -big;
        for (size_t k = l * kLeafPieces; k < std::min(pieces_.size(), (l + 1) * kLeafPieces); ++k) {
            // The piece's curve lies within its radius of its chord.
            const Piece& p = pieces_[k];
            Vector3 r{p.radius, p.radius, p.radius};
            lo = Min(lo, Min(p.origin, p.origin + p.edge) - r);
            hi = Max(hi, Max(p.origin, p.origin + p.edge) + r);
        }
        leafBoxes_.Add(lo, hi);
        leafLo.push_back(lo);
        leafHi.push_back(hi);
    }
    for (size_t b = 0; b < blockCount_; ++b) {
        Vector3 lo = big, hi = -big;
        for (size_t l = b * kBlockLeaves; l < std::min(leafCount_, (b + 1) * kBlockLeaves); ++l) {
            lo = Min(lo, leafLo[l]);
            hi = Max(hi, leafHi[l]);
        }
        blockBoxes_.Add(lo, hi);
    }
    // Every block then covers a whole number of lanes of leaves.
    while (leafBoxes_.loX.size() < blockCount_ * kBlockLeaves)
        leafBoxes_.Add({kFarAway, kFarAway, kFarAway}, {kFarAway, kFarAway, kFarAway});
    leafBoxes_.Pad();
    blockBoxes_.Pad();
}

void Spline::BuildClearances() {
    const size_t count = pieces_.size();
    auto boxGap = [](const Boxes& boxes, size_t i, Vector3 lo, Vector3 hi) {
        Vector3 gap = Max(Max(Vector3{boxes.loX[i], boxes.loY[i], boxes.loZ[i]} - hi,
                              lo - Vector3{boxes.hiX[i], boxes.hiY[i], boxes.hiZ[i]}),
                          Vector3::zero());
        return static_cast<double>(gap.magnitude());
    };
    for (size_t k = 0; k < count; ++k) {
        Piece& piece = pieces_[k];
        const Vec3d origin(piece.origin), edge(piece.edge);
        auto gapTo = [&](size_t m) {
            const Piece& other = pieces_[m];
            return SegmentDistance(origin, edge, Vec3d(other.origin), Vec3d(other.edge)) - piece.radius - other.radius;
        };
        // The first pieces past the window are usually the nearest ones outside it, which makes
        // the box tests below prune almost everything.
        double clearance = std::numeric_limits<float>::max();
        if (k > kWindow) clearance = std::min(clearance, gapTo(k - kWindow - 1));
        if (k + kWindow + 1 < count) clearance = std::min(clearance, gapTo(k + kWindow + 1));
        const Vector3 lo = Min(piece.origin, piece.origin + piece.edge), hi = Max(piece.origin, piece.origin + piece.edge);
        for (size_t b = 0; b < blockCount_; ++b) {
            if (boxGap(blockBoxes_, b, lo, hi) - piece.radius >= clearance) continue;
            for (size_t l = b * kBlockLeaves; l < std::min(leafCount_, (b + 1) * kBlockLeaves); ++l) {
                if (boxGap(leafBoxes_, l, lo, hi) - piece.radius >= clearance) continue;
                for (size_t m = l * kLeafPieces; m < std::min(count, (l + 1) * kLeafPieces); ++m)
                    if ((m > k ? m - k : k - m) > kWindow) clearance = std::min(clearance, gapTo(m));
            }
        }
        piece.clearance = static_cast<float>(std::max(clearance, 0.0));
    }
}

void Spline::BuildCertainRadii() {
    const size_t count = pieces_.size();
    // Per piece: its arc length and its largest curvature |C' x C''| / |C'|^3, sampled finely with
    // a margin (a piece turns by at most 30 degrees, so its curvature varies slowly).
    std::vector<double> arc(count), curvature(count);
    for (size_t k = 0; k < count; ++k) {
        const Piece& p = pieces_[k];
        const Span& span = spans_[p.span];
        arc[k] = SAtU(p.span + double(p.t1)) - SAtU(p.span + double(p.t0));
        double most = 0;
        const int probes = 16;
        for (int g = 0; g <= probes; ++g) {
            SpanPoint e = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, p.t0 + (p.t1 - p.t0) * g / probes);
            Vec3d cross{e.d1.y * e.d2.z - e.d1.z * e.d2.y, e.d1.z * e.d2.x - e.d1.x * e.d2.z,
                        e.d1.x * e.d2.y - e.d1.y * e.d2.x};
            double speed = std::sqrt(e.d1.sqrMagnitude());
            most = speed > 0 ? std::max(most, std::sqrt(cross.sqrMagnitude()) / (speed * speed * speed))
                             : std::numeric_limits<double>::infinity();
        }
        curvature[k] = 1.25 * most;
    }
    // sin(x) / x >= sin(0.5) / 0.5 for x <= 0.5: arcs up to R have chords of at least 0.9589 arc.
    constexpr double kChordOverArc = 0.958851077208406;
    constexpr double kArcPerDistance = 2.0 / kChordOverArc;
    const double unbounded = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < count; ++k) {
        double maxCurvature = 0, before = 0, after = 0;
        for (size_t m = k > kWindow ? k - kWindow : 0; m <= std::min(count - 1, k + kWindow); ++m) {
            maxCurvature = std::max(maxCurvature, curvature[m]);
            if (m < k) before += arc[m];
            if (m > k) after += arc[m];
        }
        double radius = maxCurvature > 0 ? 1 / maxCurvature : unbounded;
        // The chord-arc bound holds along arcs up to pi R; the window must not be longer.
        double windowArc = arc[k] + before + after;
        // A side cut short by the curve's end has nothing beyond it.
        if (k < kWindow) before = unbounded;
        if (k + kWindow >= count) after = unbounded;
        double certain = windowArc <= 3.14159265358979 * radius ? radius / (1 + kArcPerDistance) : 0;
        certain = std::min({certain, std::min(before, after) / kArcPerDistance, 0.5 * pieces_[k].clearance});
        // A hair inside, for the float clearance and the sampled bounds.
        pieces_[k].certainRadius = static_cast<float>(0.99 * certain);
    }
}

void Spline::Evaluate(double u, Vec3d& c, Vec3d& d1, Vec3d& d2) const {
    u = std::clamp(u, 0.0, static_cast<double>(spans_.size()));
    size_t i = std::min(static_cast<size_t>(u), spans_.size() - 1);
    const Span& s = spans_[i];
    SpanPoint e = EvaluateCubic(s.c0, s.c1, s.c2, s.c3, u - static_cast<double>(i));
    c = e.c;
    d1 = e.d1;
    d2 = e.d2;
}

Vec3d Spline::PositionAtU(double u) const {
    Vec3d c, d1, d2;
    Evaluate(u, c, d1, d2);
    return c;
}

// Inline into its one caller, which every pose and position at a distance goes through.
inline uint32_t Spline::SampleAtS(double s) const {
    // The sample whose sub-interval holds s: samples_[j].s <= s < samples_[j + 1].s, j <= count - 2.
    double b = s * bucketScale_;
    size_t bucket = b > 0 ? std::min(static_cast<size_t>(b), buckets_.size() - 1) : 0;
    uint32_t j = buckets_[bucket].sample;
    const uint32_t last = static_cast<uint32_t>(samples_.size()) - 2;
    while (j < last && samples_[j + 1].s <= s) ++j;
    return j;
}

// Inline: every pose and position at a distance starts here.
inline double Spline::UAtS(double s) const {
    uint32_t j = SampleAtS(s);
    const Sample& a = samples_[j];
    double y = std::clamp((s - a.s) * a.inverseLength, 0.0, 1.0);
    return a.u + Hermite(y, a.inverseSlopeStart, a.inverseSlopeEnd) * (samples_[j + 1].u - a.u);
}

double Spline::SAtU(double u) const {
    u = std::clamp(u, 0.0, static_cast<double>(spans_.size()));
    size_t i = std::min(static_cast<size_t>(u), spans_.size() - 1);
    return SAtSpan(static_cast<uint32_t>(i), u - static_cast<double>(i));
}

// Inline: every projection ends here.
inline double Spline::SAtSpan(uint32_t i, double t) const {
    const Span& span = spans_[i];
    double x = t * span.subdivisions;
    uint32_t k = std::min(static_cast<uint32_t>(x), span.subdivisions - 1);
    const Sample& a = samples_[span.firstSample + k];
    return a.s + Hermite(x - k, a.slopeStart, a.slopeEnd) * ((&a)[1].s - a.s);
}

Vec3d Spline::PositionAt(double s) const {
    if (spans_.empty()) return single_;
    return PositionAtU(UAtS(std::clamp(s, 0.0, length_)));
}

// Inline: every pose ends here; a stop of the parameter is rare and out of line.
inline Vec3d Spline::UnitTangent(double u, Vec3d d1) const {
    double m = d1.sqrMagnitude();
    if (m > 1e-24) [[likely]]
        return d1 * (1.0 / std::sqrt(m));
    return ChordTangent(u);
}

Vec3d Spline::TangentAt(double s) const {
    if (spans_.empty()) return {};
    double u = UAtS(std::clamp(s, 0.0, length_));
    Vec3d c, d1, d2;
    Evaluate(u, c, d1, d2);
    return UnitTangent(u, d1);
}

void Spline::PoseAt(double s, Vec3d& position, Vec3d& tangent) const {
    if (spans_.empty()) {
        position = single_;
        tangent = {};
        return;
    }
    double u = UAtS(std::clamp(s, 0.0, length_));
    // Evaluate's arithmetic in place, without the second derivative that a pose does not use.
    const double at = std::clamp(u, 0.0, static_cast<double>(spans_.size()));
    const size_t i = std::min(static_cast<size_t>(at), spans_.size() - 1);
    const Span& span = spans_[i];
    const SpanPoint e = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, at - static_cast<double>(i));
    position = e.c;
    tangent = UnitTangent(u, e.d1);
}

Vec3d Spline::ChordTangent(double u) const {
    // A momentary stop of the parameter: the direction of travel is that of the nearby chord.
    Vec3d e = PositionAtU(std::min(u + 1e-3, double(spans_.size()))) - PositionAtU(std::max(u - 1e-3, 0.0));
    double m = e.sqrMagnitude();
    return m > 0 ? e * (1.0 / std::sqrt(m)) : Vec3d{};
}

bool Spline::AtCurveEnd(const Piece& piece, double t) const {
    return (piece.span == 0 && t == 0) || (piece.span + 1 == spans_.size() && t == 1);
}

float Spline::ChordSqrDistance(Vector3 qf, uint32_t index, float& along) const {
    const Piece& piece = pieces_[index];
    Vector3 w = qf - piece.origin;
    along = std::clamp(Vector3::Dot(w, piece.edge) * piece.invSqrLength, 0.0f, 1.0f);
    return (w - piece.edge * along).sqrMagnitude();
}

void Spline::SolvePiece(Vec3d q, Vector3 qf, uint32_t index, double startT, Nearest& best) const {
    float along;
    float chord = ChordSqrDistance(qf, index, along);
    // The curve is at least (chord distance - radius) away.
    float reach = best.Distance() + pieces_[index].radius;
    if (chord >= reach * reach) return;
    SolveCubic(q, index, startT, along, best);
}

void Spline::SolveCubic(Vec3d q, uint32_t index, double startT, float along, Nearest& best) const {
    const Piece& piece = pieces_[index];

    // Halley on g(t) = C'(t) . (C(t) - q) inside [t0, t1], from the hint or the chord's answer
    // (the cubic's third derivative is constant, so the cubic convergence costs almost nothing);
    // bisection on the sign of g wherever a step would leave the bracket or the distance is not
    // convex.
    const Span& span = spans_[piece.span];
    const double t0 = piece.t0, t1 = piece.t1;
    double a = t0, b = t1;
    double t = startT >= t0 && startT <= t1 ? startT : t0 + along * (t1 - t0);
    bool convex = true;
    bool endOfCurve = false;  // stopped at the start or end of the whole curve, heading out
    auto gradientAt = [&](double at) {
        SpanPoint e = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, at);
        return Vec3d::Dot(e.d1, e.c - q);
    };
    const Vec3d d3 = span.c3 * 6.0;
    for (int iteration = 0; iteration < 60; ++iteration) {
        SpanPoint e = EvaluateCubic(span.c0, span.c1, span.c2, span.c3, t);
        Vec3d r = e.c - q;
        double g = Vec3d::Dot(e.d1, r);
        if (g == 0) break;
        (g < 0 ? a : b) = t;
        double slope = Vec3d::Dot(e.d2, r) + e.d1.sqrMagnitude();
        double bend = Vec3d::Dot(d3, r) + 3 * Vec3d::Dot(e.d2, e.d1);
        if (slope <= 0) convex = false;
        double denominator = 2 * slope * slope - g * bend;
        double next = slope <= 0 ? 0.5 * (a + b) : denominator > 0 ? t - 2 * g * slope / denominator : t - g / slope;
        // Converged: test before the bracket, a last step can round onto its edge.
        if (std::abs(next - t) <= kParameterTolerance) {
            // The squared distance there from this step's Taylor terms: saves evaluating again.
            double to = std::clamp(next, t0, t1), step = to - t;
            double d = r.sqrMagnitude() + step * (2 * g + step * (slope + step * bend / 3));
            bool local = convex && ((to > t0 && to < t1) || AtCurveEnd(piece, to));
            if (d < best.sqrDistance)
                best.t = to, best.span = piece.span, best.sqrDistance = d, best.piece = index, best.local = local;
            if (convex) return;
            t = to;
            break;
        }
        if (!(next > a && next < b)) {
            // Heading out of the piece: its nearest point may be that end.
            if (next <= a && a == t0 && gradientAt(t0) >= 0) {
                t = t0;
                endOfCurve = AtCurveEnd(piece, t0);
                break;
            }
            if (next >= b && b == t1 && gradientAt(t1) <= 0) {
                t = t1;
                endOfCurve = AtCurveEnd(piece, t1);
                break;
            }
            next = 0.5 * (a + b);
            if (b - a <= kParameterTolerance) {
                t = next;
                break;
            }
        }
        t = next;
    }
    auto consider = [&](double at, bool local) {
        Vec3d c = span.c0 + (span.c1 + (span.c2 + span.c3 * at) * at) * at;
        double d = (c - q).sqrMagnitude();
        if (d < best.sqrDistance)
            best.t = at, best.span = piece.span, best.sqrDistance = d, best.piece = index, best.local = local;
    };
    consider(t, convex && endOfCurve);
    // Beyond the centre of curvature the distance has its minima at the ends.
    if (!convex) {
        consider(t0, false);
        consider(t1, false);
    }
}

void Spline::SolveLeaf(Vec3d q, Vector3 qf, size_t leaf, Nearest& best) const {
    // All four chords at once, then the nearest chord first, so that the bound is tight before
    // the others are looked at.
    const LeafChords& c = leafChords_[leaf];
    alignas(16) float chord[4], along[4];
#if defined(__SSE__)
    const __m128 wx = _mm_sub_ps(_mm_set1_ps(qf.x), _mm_loadu_ps(c.originX));
    const __m128 wy = _mm_sub_ps(_mm_set1_ps(qf.y), _mm_loadu_ps(c.originY));
    const __m128 wz = _mm_sub_ps(_mm_set1_ps(qf.z), _mm_loadu_ps(c.originZ));
    const __m128 ex = _mm_loadu_ps(c.edgeX), ey = _mm_loadu_ps(c.edgeY), ez = _mm_loadu_ps(c.edgeZ);
    __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(wx, ex), _mm_mul_ps(wy, ey)), _mm_mul_ps(wz, ez));
    t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(t, _mm_loadu_ps(c.invSqrLength)), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 rx = _mm_sub_ps(wx, _mm_mul_ps(ex, t));
    const __m128 ry = _mm_sub_ps(wy, _mm_mul_ps(ey, t));
    const __m128 rz = _mm_sub_ps(wz, _mm_mul_ps(ez, t));
    _mm_store_ps(chord, _mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, rx), _mm_mul_ps(ry, ry)), _mm_mul_ps(rz, rz)));
    _mm_store_ps(along, t);
#else
    for (int i = 0; i < 4; ++i) {
        Vector3 w{qf.x - c.originX[i], qf.y - c.originY[i], qf.z - c.originZ[i]};
        Vector3 e{c.edgeX[i], c.edgeY[i], c.edgeZ[i]};
        along[i] = std::clamp(Vector3::Dot(w, e) * c.invSqrLength[i], 0.0f, 1.0f);
        chord[i] = (w - e * along[i]).sqrMagnitude();
    }
#endif
    const uint32_t first = static_cast<uint32_t>(leaf * kLeafPieces);
    const uint32_t count = std::min<uint32_t>(kLeafPieces, static_cast<uint32_t>(pieces_.size()) - first);
    const float done = std::numeric_limits<float>::infinity();
    unsigned open = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (first + i != best.piece) open |= 1u << i;  // not padding, not already solved
    for (uint32_t i = 0; i < 4; ++i)
        if (!(open & (1u << i))) chord[i] = done;
    if (open == 0) return;
    // The nearest chord first; then whichever others the tightened bound still lets through.
    uint32_t pick = static_cast<uint32_t>(ArgMin(chord, 4));
    if (!(open & (1u << pick))) pick = static_cast<uint32_t>(__builtin_ctz(open));  // all beyond float range
    float reach = best.Distance() + c.radius[pick];
    // With no bound yet the piece is solved whatever its chord says (always so in doubles).
    if (best.piece == kNoPiece || chord[pick] < reach * reach) SolveCubic(q, first + pick, -1, along[pick], best);
    chord[pick] = done;
    unsigned rest = 0;
    const float bound = best.Distance();
    for (uint32_t i = 0; i < 4; ++i) {
        float r = bound + c.radius[i];
        rest |= unsigned(chord[i] < r * r) << i;
    }
    while (rest != 0) {
        uint32_t i = static_cast<uint32_t>(__builtin_ctz(rest));
        rest &= rest - 1;
        float r = best.Distance() + c.radius[i];
        if (chord[i] < r * r) SolveCubic(q, first + i, -1, along[i], best);
    }
}

void Spline::Search(Vec3d q, Nearest& best) const {
    // Nearest block first, and in it the nearest leaf, for a tight bound; then every leaf whose
    // box is nearer than the best so far (padding never is). Stops early once the best is certain.
    const Vector3 qf = q.ToFloat();
    float blockStack[kMaxBlocks];
    std::vector<float> blockHeap;  // only for curves of thousands of points
    float* blockDistance = blockStack;
    if (blockBoxes_.loX.size() > kMaxBlocks) {
        blockHeap.resize(blockBoxes_.loX.size());
        blockDistance = blockHeap.data();
    }
    float leafDistance[kBlockLeaves];
    blockBoxes_.SqrDistances(qf, 0, blockBoxes_.loX.size(), blockDistance);
    // Padding blocks and leaves are far away, so they never win.
    const size_t nearestBlock = ArgMin(blockDistance, blockBoxes_.loX.size());
    leafBoxes_.SqrDistances(qf, nearestBlock * kBlockLeaves, kBlockLeaves, leafDistance);
    size_t seed = nearestBlock * kBlockLeaves + ArgMin(leafDistance, kBlockLeaves);
    if (best.piece == kNoPiece) {
        SolveLeaf(q, qf, seed, best);
        if (Certain(best)) return;
    } else {
        seed = SIZE_MAX;  // the caller's bound came from elsewhere: no leaf is done yet
    }
    for (size_t n = 0; n < blockCount_; ++n) {
        // The nearest block goes first, its leaf distances already at hand.
        const size_t block = n == 0 ? nearestBlock : (n <= nearestBlock ? n - 1 : n);
        if (blockDistance[block] >= best.sqrDistance) continue;
        if (n > 0) leafBoxes_.SqrDistances(qf, block * kBlockLeaves, kBlockLeaves, leafDistance);
        uint32_t mask = LessMask(leafDistance, static_cast<float>(best.sqrDistance));
        while (mask != 0) {
            size_t l = static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            size_t leaf = block * kBlockLeaves + l;
            if (leaf != seed && leafDistance[l] < best.sqrDistance) SolveLeaf(q, qf, leaf, best);
        }
    }
}

bool Spline::SolveWindow(Vec3d q, Vector3 qf, uint32_t& lo, uint32_t& hi, Nearest& best) const {
    // Grows the solved run [lo, hi] to kWindow pieces on each side of the best piece, following
    // the best piece a few times if it moves; true once the clearance rules out every other piece.
    const uint32_t last = static_cast<uint32_t>(pieces_.size()) - 1;
    for (int round = 0; round < 4; ++round) {
        const uint32_t centre = best.piece;
        const uint32_t from = centre > kWindow ? centre - kWindow : 0;
        const uint32_t to = std::min(centre + kWindow, last);
        while (lo > from) SolvePiece(q, qf, --lo, -1, best);
        while (hi < to) SolvePiece(q, qf, ++hi, -1, best);
        if (best.piece == centre) {
            if (Certain(best)) return true;
            double clearance = pieces_[centre].clearance;
            return 4 * best.sqrDistance <= clearance * clearance;
        }
    }
    return false;
}

namespace {
bool Finite(Vec3d q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }
}  // namespace

double Spline::Project(Vec3d q) const {
    if (spans_.empty() || !Finite(q)) return 0;
    Nearest best;
    Search(q, best);
    return SAtSpan(best.span, best.t);
}

double Spline::Project(Vec3d q, double hintS) const {
    if (spans_.empty() || !Finite(q)) return 0;
    if (!(hintS >= 0)) hintS = 0;  // NaN too
    const Vector3 qf = q.ToFloat();
    // The hint's piece, solved from the hint itself, then its neighbours. The start need not be
    // exact, so u comes from the bucket's straight-line map.
    double x = std::clamp(hintS, 0.0, length_) * bucketScale_;
    size_t b = std::min(static_cast<size_t>(x), buckets_.size() - 1);
    double u = std::clamp(buckets_[b].u + (x - static_cast<double>(b)) * buckets_[b].du, 0.0,
                          static_cast<double>(spans_.size()));
    size_t i = std::min(static_cast<size_t>(u), spans_.size() - 1);
    const Span& span = spans_[i];
    double t = u - static_cast<double>(i);
    uint32_t k = span.firstPiece + std::min(static_cast<uint32_t>(t * span.pieces), span.pieces - 1);
    Nearest best;
    SolveCubic(q, k, t, 0, best);  // nothing to prune against yet
    if (Certain(best)) return SAtSpan(best.span, best.t);
    // Too far for the clearance to settle it: straight to the scan, with the bound in hand.
    const double clearance = pieces_[best.piece].clearance;
    uint32_t lo = k, hi = k;
    if (4 * best.sqrDistance > clearance * clearance || !SolveWindow(q, qf, lo, hi, best)) Search(q, best);
    return SAtSpan(best.span, best.t);
}

}  // namespace yf
