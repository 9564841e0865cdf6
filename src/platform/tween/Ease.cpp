#include "platform/tween/Ease.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace yf {

namespace {

constexpr float kBack = 1.70158f;          // overshoot of about 10 %
constexpr float kBackInOut = kBack * 1.525f;  // the in-out form keeps the same overshoot per half

float OutBounce(float t) {
    // Four parabolic hops, each lower than the last; 2.75 fits them into [0, 1].
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The in-curve of each family; out and in-out curves are built from it so that every out-curve is
// the in-curve turned by half a turn and every in-out curve is symmetric about (0.5, 0.5).
float In(Ease family, float t) {
    switch (family) {
        case Ease::InSine: return 1 - std::cos(t * Mathf::PI * 0.5f);
        case Ease::InQuad: return t * t;
        case Ease::InCubic: return t * t * t;
        case Ease::InQuart: return t * t * t * t;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::InElastic: return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * Mathf::PI / 3));
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        default: return t;
    }
}

float InOutBack(float t) {
    if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) * 0.5f;
    }
    float u = 2 * t - 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) * 0.5f;
}

float InOutElastic(float t) {
    // A longer period than the in-curve's, so the wobble spreads over both halves.
    constexpr float w = 2 * Mathf::PI / 4.5f;
    if (t < 0.5f) return -std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * w) * 0.5f;
    return std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * w) * 0.5f + 1;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Every curve starts at exactly 0 and ends at exactly 1, whatever its formula rounds to there.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return t * (2 - t);  // the default; kept out of the generic path
        case Ease::InOutBack: return InOutBack(t);
        case Ease::InOutElastic: return InOutElastic(t);
        case Ease::OutBounce: return OutBounce(t);
        default: break;
    }
    // The enum lists each family as In, Out, InOut.
    int offset = (static_cast<int>(ease) - static_cast<int>(Ease::InSine)) % 3;
    Ease in = static_cast<Ease>(static_cast<int>(ease) - offset);
    switch (offset) {
        case 0: return In(in, t);
        case 1: return 1 - In(in, 1 - t);
        default: return t < 0.5f ? In(in, 2 * t) * 0.5f : 1 - In(in, 2 - 2 * t) * 0.5f;
    }
}

}  // namespace yf
