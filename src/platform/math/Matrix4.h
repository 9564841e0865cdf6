#pragma once

#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace yf {

// A 4x4 float matrix, column-major (m[column * 4 + row]) as OpenGL takes it; points are columns,
// so `a * b` applies b first.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 identity() { return {}; }

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
                at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
    }
    Vector3 MultiplyPoint(Vector3 p) const {
        Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
        return {r.x, r.y, r.z};
    }

    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        Matrix4 r;
        Vector3 x = q * Vector3{1, 0, 0}, y = q * Vector3{0, 1, 0}, z = q * Vector3{0, 0, 1};
        r.m[0] = x.x * s.x, r.m[1] = x.y * s.x, r.m[2] = x.z * s.x, r.m[3] = 0;
        r.m[4] = y.x * s.y, r.m[5] = y.y * s.y, r.m[6] = y.z * s.y, r.m[7] = 0;
        r.m[8] = z.x * s.z, r.m[9] = z.y * s.z, r.m[10] = z.z * s.z, r.m[11] = 0;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z, r.m[15] = 1;
        return r;
    }

    // World to view space for an eye at `position` turned by `rotation`; view space keeps the
    // world's handedness (x right, y up, z forward).
    static Matrix4 View(Vector3 position, Quaternion rotation) {
        Matrix4 r;
        Quaternion inv = Quaternion::Inverse(rotation);
        Vector3 x = inv * Vector3{1, 0, 0}, y = inv * Vector3{0, 1, 0}, z = inv * Vector3{0, 0, 1};
        Vector3 t = inv * (-position);
        r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z, r.m[3] = 0;
        r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z, r.m[7] = 0;
        r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z, r.m[11] = 0;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z, r.m[15] = 1;
        return r;
    }

    // Perspective for a view space looking along +z: depth n maps to -1, f to +1.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float n, float f) {
        Matrix4 r;
        float t = 1.0f / std::tan(fovYDegrees * 0.5f * 3.14159265f / 180.0f);
        for (float& v : r.m) v = 0;
        r.at(0, 0) = t / aspect;
        r.at(1, 1) = t;
        r.at(2, 2) = (f + n) / (f - n);
        r.at(2, 3) = -2 * f * n / (f - n);
        r.at(3, 2) = 1;
        return r;
    }

    // Orthographic box [l, r] x [b, t] x [n, f] of a view space looking along +z.
    static Matrix4 Orthographic(float l, float r, float b, float t, float n, float f) {
        Matrix4 o;
        o.at(0, 0) = 2 / (r - l);
        o.at(1, 1) = 2 / (t - b);
        o.at(2, 2) = 2 / (f - n);
        o.at(0, 3) = -(r + l) / (r - l);
        o.at(1, 3) = -(t + b) / (t - b);
        o.at(2, 3) = -(f + n) / (f - n);
        return o;
    }
};

}  // namespace yf
