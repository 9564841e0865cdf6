#include "platform/physics/ColliderGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace yf {

namespace {

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Axis(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

Vector3 ToLocal(const ColliderGeometry& g, Vector3 world) {
    Vector3 d = world - g.center;
    return {Vector3::Dot(d, g.axes[0]), Vector3::Dot(d, g.axes[1]), Vector3::Dot(d, g.axes[2])};
}

Vector3 ToWorld(const ColliderGeometry& g, Vector3 local) {
    return g.center + g.axes[0] * local.x + g.axes[1] * local.y + g.axes[2] * local.z;
}

void Segment(const ColliderGeometry& g, Vector3& a, Vector3& b) {
    Vector3 half = g.axes[g.axis] * g.halfSegment;
    a = g.center - half;
    b = g.center + half;
}

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    if (len2 <= 0) return a;
    float s = std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * s;
}

// Entry of a ray into a sphere whose surface the origin lies outside of.
bool RaySphere(Vector3 c, float r, Vector3 o, Vector3 d, float& t) {
    Vector3 m = o - c;
    float b = Vector3::Dot(m, d);
    float cc = m.sqrMagnitude() - r * r;
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Squared distance between segments p1-q1 and p2-q2.
float SegmentSegmentDistance2(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    constexpr float eps = 1e-12f;
    if (a <= eps && e <= eps) return r.sqrMagnitude();
    if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

// Whether b's centre (at t in a's frame) lies in box a, in which case no axis of the full test
// separates the boxes. For a's faces that is plain: each bound is |t| <= ea plus terms that are not
// negative. For b's faces and the edge axes each bound is the largest projection the centre can
// have, sum(ea |r|), plus 1e-6 sum(ea) from the epsilon in `ar`, while rounding moves either side
// by under 7e-7 sum(ea) as long as every |r| is below 1.5 (the axes are rotation columns, about
// unit length) and no extent is so small that its products lose precision. Outside those bounds
// the full test decides.
bool CentreInside(const float t[3], const float ea[3], const float ar[3][3]) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(t[i]) <= ea[i]) || !(ea[i] >= 1e-20f)) return false;
        for (int j = 0; j < 3; ++j)
            if (!(ar[i][j] <= 1.5f)) return false;
    }
    return true;
}

// Whether a box is unturned: its axes are exactly the world's.
bool Unturned(const ColliderGeometry& g) {
    return g.axes[0] == Vector3{1, 0, 0} && g.axes[1] == Vector3{0, 1, 0} && g.axes[2] == Vector3{0, 0, 1};
}

// Separating-axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge cross products.
bool BoxesOverlap(const ColliderGeometry& a, const ColliderGeometry& b) {
    // Parallel edges make the cross products vanish; the epsilon keeps those axes from lying.
    constexpr float eps = 1e-6f;
    float r[3][3], ar[3][3], t[3];
    const float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const Vector3 d = b.center - a.center;
    const Vector3* bx = b.axes;
    const bool unturned = Unturned(a) && std::isfinite(bx[0].x + bx[0].y + bx[0].z + bx[1].x + bx[1].y + bx[1].z +
                                                       bx[2].x + bx[2].y + bx[2].z + d.x + d.y + d.z);
    if (unturned) {
        // A dot product of a finite vector with one of a's axes is then the vector's own component:
        // the products with the axis's zeros add nothing but perhaps a zero's sign, and each value
        // below reaches the tests only through fabs or a comparison, which cannot see that sign.
        // An unturned trigger meets every tank on the road it lies under, most with their centre
        // inside it: CentreInside's conditions on those values, read in place, end the test.
        // Every |r| + eps is at most 1.5 exactly when the largest is, a rounded sum growing with
        // its terms.
        float most = 0;
        for (int j = 0; j < 3; ++j)
            most = std::max({most, std::fabs(bx[j].x), std::fabs(bx[j].y), std::fabs(bx[j].z)});
        const bool inside = (std::fabs(d.x) <= ea[0]) & (std::fabs(d.y) <= ea[1]) & (std::fabs(d.z) <= ea[2]) &
                            (ea[0] >= 1e-20f) & (ea[1] >= 1e-20f) & (ea[2] >= 1e-20f) & (most + eps <= 1.5f);
        if (inside) return true;
        for (int j = 0; j < 3; ++j) {
            r[0][j] = bx[j].x;
            r[1][j] = bx[j].y;
            r[2][j] = bx[j].z;
        }
        t[0] = d.x;
        t[1] = d.y;
        t[2] = d.z;
    } else {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) r[i][j] = Vector3::Dot(a.axes[i], bx[j]);
            t[i] = Vector3::Dot(d, a.axes[i]);
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ar[i][j] = std::fabs(r[i][j]) + eps;
    const float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    if (!unturned && CentreInside(t, ea, ar)) return true;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool ExactOverlap(const ColliderGeometry& a, const ColliderGeometry& b, bool& overlap) {
    using Shape = Collider::Shape;
    if (a.shape == Shape::Sphere || b.shape == Shape::Sphere) {
        const ColliderGeometry& sphere = a.shape == Shape::Sphere ? a : b;
        const ColliderGeometry& other = a.shape == Shape::Sphere ? b : a;
        Vector3 q = ClosestPointOn(other, sphere.center);
        overlap = (q - sphere.center).sqrMagnitude() <= sphere.radius * sphere.radius;
        return true;
    }
    if (a.shape == Shape::Box && b.shape == Shape::Box) {
        overlap = BoxesOverlap(a, b);
        return true;
    }
    if (a.shape == Shape::Capsule && b.shape == Shape::Capsule) {
        Vector3 a0, a1, b0, b1;
        Segment(a, a0, a1);
        Segment(b, b0, b1);
        float r = a.radius + b.radius;
        overlap = SegmentSegmentDistance2(a0, a1, b0, b1) <= r * r;
        return true;
    }
    return false;
}

void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale) {
    const Transform* parent = t.parent();
    if (!parent) {
        position = t.localPosition();
        rotation = t.localRotation();
        scale = t.localScale();
        return;
    }
    Vector3 pp, ps;
    Quaternion pr;
    WorldPose(*parent, pp, pr, ps);
    position = pp + pr * Vector3::Scale(ps, t.localPosition());
    rotation = pr * t.localRotation();
    scale = Vector3::Scale(ps, t.localScale());
}

ColliderGeometry MakeGeometry(const Collider& c, Vector3 position, Quaternion rotation, Vector3 scale) {
    ColliderGeometry g;
    g.shape = c.shape();
    g.rotation = rotation;
    g.center = CentreOf(c, position, rotation, scale);
    AxesOf(rotation, g.axes);
    Vector3 s = Abs(scale);
    switch (c.shape()) {
        case Collider::Shape::Box:
            g.halfExtents = Abs(Vector3::Scale(s, static_cast<const BoxCollider&>(c).size)) * 0.5f;
            break;
        case Collider::Shape::Sphere:
            g.radius = std::fabs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
            break;
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            g.axis = std::clamp(cap.direction, 0, 2);
            float along = Axis(s, g.axis);
            float across = std::max(Axis(s, (g.axis + 1) % 3), Axis(s, (g.axis + 2) % 3));
            g.radius = std::fabs(cap.radius) * across;
            g.halfSegment = std::max(0.0f, std::fabs(cap.height) * along * 0.5f - g.radius);
            break;
        }
    }
    return g;
}

ColliderGeometry MakeGeometry(const Collider& c) {
    Vector3 p, s;
    Quaternion r;
    WorldPose(c.transform(), p, r, s);
    return MakeGeometry(c, p, r, s);
}

bool InPhysicsRange(const ColliderGeometry& g) {
    const Quaternion& q = g.rotation;
    return InPhysicsRange(g.center) && InPhysicsRange(g.halfExtents) && g.radius <= kMaxPhysicsExtent &&
           g.halfSegment <= kMaxPhysicsExtent && std::isfinite(q.x + q.y + q.z + q.w);
}

Vector3 ExtentOf(const ColliderGeometry& g) {
    Vector3 e;
    switch (g.shape) {
        case Collider::Shape::Box:
            e = Abs(g.axes[0]) * g.halfExtents.x + Abs(g.axes[1]) * g.halfExtents.y + Abs(g.axes[2]) * g.halfExtents.z;
            break;
        case Collider::Shape::Sphere:
            e = {g.radius, g.radius, g.radius};
            break;
        case Collider::Shape::Capsule:
            e = Abs(g.axes[g.axis]) * g.halfSegment + Vector3{g.radius, g.radius, g.radius};
            break;
    }
    return e;
}

Aabb BoundsOf(const ColliderGeometry& g) {
    const Vector3 e = ExtentOf(g);
    return {g.center - e, g.center + e};
}

bool Contains(const ColliderGeometry& g, Vector3 p) {
    switch (g.shape) {
        case Collider::Shape::Box: {
            Vector3 l = ToLocal(g, p);
            return std::fabs(l.x) <= g.halfExtents.x && std::fabs(l.y) <= g.halfExtents.y &&
                   std::fabs(l.z) <= g.halfExtents.z;
        }
        case Collider::Shape::Sphere:
            return (p - g.center).sqrMagnitude() <= g.radius * g.radius;
        case Collider::Shape::Capsule: {
            Vector3 a, b;
            Segment(g, a, b);
            return (p - ClosestOnSegment(a, b, p)).sqrMagnitude() <= g.radius * g.radius;
        }
    }
    return false;
}

Vector3 ClosestPointOn(const ColliderGeometry& g, Vector3 p) {
    if (Contains(g, p)) return p;
    switch (g.shape) {
        case Collider::Shape::Box: {
            Vector3 l = ToLocal(g, p);
            Vector3 h = g.halfExtents;
            return ToWorld(g, {std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y), std::clamp(l.z, -h.z, h.z)});
        }
        case Collider::Shape::Sphere:
            return g.center + (p - g.center).normalized() * g.radius;
        case Collider::Shape::Capsule: {
            Vector3 a, b;
            Segment(g, a, b);
            Vector3 q = ClosestOnSegment(a, b, p);
            return q + (p - q).normalized() * g.radius;
        }
    }
    return p;
}

bool RayTest(const ColliderGeometry& g, Vector3 origin, Vector3 dir, float maxDistance, float& t, Vector3& normal) {
    // A box's containment test is made on the same local origin as its slabs.
    if (g.shape != Collider::Shape::Box && Contains(g, origin)) return false;
    switch (g.shape) {
        case Collider::Shape::Box: {
            Vector3 o = ToLocal(g, origin);
            if (std::fabs(o.x) <= g.halfExtents.x && std::fabs(o.y) <= g.halfExtents.y &&
                std::fabs(o.z) <= g.halfExtents.z)
                return false;
            Vector3 d{Vector3::Dot(dir, g.axes[0]), Vector3::Dot(dir, g.axes[1]), Vector3::Dot(dir, g.axes[2])};
            float lo = 0, hi = maxDistance;
            int enterAxis = -1;
            float enterSign = 0;
            for (int i = 0; i < 3; ++i) {
                float oi = Axis(o, i), di = Axis(d, i), h = Axis(g.halfExtents, i);
                if (std::fabs(di) < 1e-12f) {
                    if (std::fabs(oi) > h) return false;
                    continue;
                }
                float t1 = (-h - oi) / di, t2 = (h - oi) / di;
                float sign = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1;
                }
                if (t1 > lo) {
                    lo = t1;
                    enterAxis = i;
                    enterSign = sign;
                }
                hi = std::min(hi, t2);
                if (lo > hi) return false;
            }
            if (enterAxis < 0) return false;
            t = lo;
            normal = g.axes[enterAxis] * enterSign;
            return true;
        }
        case Collider::Shape::Sphere: {
            if (!RaySphere(g.center, g.radius, origin, dir, t) || t > maxDistance) return false;
            normal = (origin + dir * t - g.center).normalized();
            return true;
        }
        case Collider::Shape::Capsule: {
            Vector3 a, b;
            Segment(g, a, b);
            float best = maxDistance;
            bool found = false;
            Vector3 foundCentre;
            // The side of the cylinder between the caps.
            Vector3 ba = b - a, oa = origin - a;
            float baba = ba.sqrMagnitude(), bard = Vector3::Dot(ba, dir), baoa = Vector3::Dot(ba, oa);
            float qa = baba - bard * bard;
            if (baba > 0 && qa > 1e-12f * baba) {
                float qb = baba * Vector3::Dot(oa, dir) - baoa * bard;
                float qc = baba * oa.sqrMagnitude() - baoa * baoa - g.radius * g.radius * baba;
                float h = qb * qb - qa * qc;
                if (h >= 0) {
                    float tc = (-qb - std::sqrt(h)) / qa;
                    float y = baoa + tc * bard;
                    if (tc >= 0 && y > 0 && y < baba && tc <= best) {
                        best = tc;
                        found = true;
                        foundCentre = a + ba * (y / baba);
                    }
                }
            }
            // The caps.
            for (Vector3 c : {a, b}) {
                float ts;
                if (RaySphere(c, g.radius, origin, dir, ts) && ts <= best) {
                    best = ts;
                    found = true;
                    foundCentre = c;
                }
            }
            if (!found) return false;
            t = best;
            normal = (origin + dir * t - foundCentre).normalized();
            return true;
        }
    }
    return false;
}

}  // namespace yf
