/*
 * Builds rotations from axes, Euler angles or directions, and measures and blends them. Euler
 * composes three axis rotations and eulerAngles undoes that same order, so the two must change
 * together. RotateTowards turns an angle limit into a fraction for SlerpUnclamped, which Slerp
 * also uses after clamping t.
 */
#include "platform/math/Quaternion.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace yf {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    Quaternion qx = AngleAxis(ex, Vector3::right());
    Quaternion qy = AngleAxis(ey, Vector3::up());
    Quaternion qz = AngleAxis(ez, Vector3::forward());
    // The right-hand factor acts first, so z turns the vector before x and y.
    return qy * qx * qz;
}

static float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle such as -1e-6 rounds to exactly 360 when 360 is added; this brings it
    // back to 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of q = qy * qx * qz, read from the rotation matrix.
    Quaternion q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // Near 90 degrees of x, y and z turn about the same line and only their combination is known.
    // Taking this branch early also keeps a sine rounded past 1 away from asin, which would return
    // NaN.
    if (std::fabs(sinX) >= 0.99999f) {
        // Gimbal lock: fold z into y.
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Looking straight along up: pick any right axis perpendicular to f.
        r = Vector3::Cross(Vector3::forward(), f);
        // Reached when up and f both lie along the z axis, where the first substitute is zero too.
        if (r.sqrMagnitude() < 1e-12f) r = Vector3::right();
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is large for its case, which avoids a
    // divisor near zero. A half turn about y has diagonal (-1, 1, -1) and trace -1, so the m11
    // branch gives s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign is dropped; the cap keeps rounding from making
    // acos return NaN.
    float d = std::fabs(Dot(a, b));
    if (d > 1.0f) d = 1.0f;
    return 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b keeps its rotation but takes the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations make sin(theta) vanish as a divisor, so blend linearly and
    // renormalise.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; capping at 1 prevents overshoot.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

}  // namespace yf
