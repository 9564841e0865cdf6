#pragma once

#include <algorithm>
#include <limits>

namespace yf::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float MaxValue = std::numeric_limits<float>::max();  // 3.4028235e38

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// An index into `count` items for any value, negative ones included (0 when there are none).
constexpr int WrapIndex(int value, int count) {
    if (count <= 0) return 0;
    const int r = value % count;
    return r < 0 ? r + count : r;
}

}  // namespace yf::Mathf
