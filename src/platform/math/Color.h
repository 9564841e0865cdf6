/*
 * Component-wise arithmetic on colours: alpha is added, subtracted and scaled like the other
 * channels, and no result is clamped, so white plus red gives (2, 1, 1, 2).
 */
#pragma once

namespace yf {

// RGBA, four 32-bit floats.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    // Exact float comparison, so colours that differ only by rounding are unequal.
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace yf
