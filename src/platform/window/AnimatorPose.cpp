/*
 * Picks a look by searching the animator state's lowercased name for words, then builds the offset
 * matrix and brightness from the normalized time alone. No state is kept between calls, so the
 * same name and time give the same pose.
 */
#include "platform/window/AnimatorPose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace yf {

namespace {

constexpr float kTwoPi = 6.2831853f;

bool Names(const std::string& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

}  // namespace

AnimatorPose AnimatorPose::For(const AnimatorStateInfo& state) {
    std::string lower = state.name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const float t = state.normalizedTime;
    AnimatorPose pose;
    // The first matching group wins, so a name holding both "run" and "shoot" gets the recoil, not
    // the walk.
    if (Names(lower, {"death", "dead", "die"})) {
        float fall = std::min(t / 0.4f, 1.0f);
        // Ease-out: the fall starts fast and settles. At t = 0.2 the linear 0.5 becomes 0.75, a
        // tilt of about -64 degrees.
        fall = 1 - (1 - fall) * (1 - fall);
        pose.local = Matrix4::TRS({0, 0.15f * fall, -0.2f * fall}, Quaternion::Euler(-85.0f * fall, 0, 0), {1, 1, 1});
        pose.brightness = 1 - 0.45f * fall;
    } else if (Names(lower, {"fire", "shoot", "attack"})) {
        // Half a sine wave: the kick peaks at t = 0.125 and is back to zero by 0.25.
        float kick = t < 0.25f ? std::sin(t / 0.25f * 3.14159265f) : 0.0f;
        pose.local = Matrix4::TRS({0, 0, -0.12f * kick}, Quaternion::Euler(-10.0f * kick, 0, 0), {1, 1, 1});
        pose.brightness = 1 + 0.6f * kick;
    } else if (Names(lower, {"walk", "run"})) {
        float step = std::sin(t * 2 * kTwoPi);
        pose.local = Matrix4::TRS({0, 0.12f * std::abs(step), 0}, Quaternion::Euler(0, 0, 7.0f * step), {1, 1, 1});
    } else {
        float breath = 0.5f - 0.5f * std::cos(t * kTwoPi);
        pose.local = Matrix4::TRS({0, 0, 0}, Quaternion::identity(), {1, 1 + 0.04f * breath, 1});
    }
    return pose;
}

}  // namespace yf
