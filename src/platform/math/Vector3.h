/*
 * Value-type vector arithmetic that the rotation, matrix and ray code builds on. Operators work
 * per component and return new values, except the compound assignments, which change the vector in
 * place. Length, distance and normalisation all go through sqrMagnitude, and only those that need
 * a square root are not constexpr.
 */
#pragma once

#include <cmath>

namespace yf {

// A 3-vector of 32-bit floats in a left-handed, y-up world: x right, y up, z forward.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact per-component comparison: 0 equals -0 and NaN equals nothing. Use Approximately for
    // computed positions.
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector, or zero for a vector shorter than 1e-5.
    Vector3 normalized() const {
        float m = magnitude();
        // The threshold keeps rounding noise from being blown up into an arbitrary direction.
        // Callers detect the zero result, as LookRotation does. A NaN length fails the comparison
        // and also gives zero.
        return m > 1e-5f ? *this / m : zero();
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, since swapping the arguments negates the result. Up cross forward gives
    // right: (0, 1, 0) and (0, 0, 1) yield (1, 0, 0).
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // t is not clamped, unlike Mathf::Lerp: 1.5 goes past b by half the distance from a.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // The game's equality: the squared length of the difference below (1e-5)^2, in floats.
    static constexpr bool Approximately(Vector3 a, Vector3 b) {
        return (a - b).sqrMagnitude() < 1e-5f * 1e-5f;
    }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

}  // namespace yf
