/*
 * Turns progress into a shake offset by interpolating between two neighbouring random waypoints.
 * Begin comes first, since it seeds the path and draws the first waypoint. OffsetAt then draws
 * further ones as progress grows, and going back replays the path from the seed.
 */
#include "platform/tween/ShakePath.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace yf {

ShakePath::ShakePath(const Settings& settings) : settings_(settings) {
    settings_.waypoints = std::max(1, settings.waypoints);
}

void ShakePath::Begin(uint64_t seed) {
    seed_ = seed;
    Rewind();
}

void ShakePath::Rewind() {
    rng_.SetSeed(seed_);
    drawn_ = 0;
    phase_ = Vector3::zero();
    segment_ = 0;
    from_ = Vector3::zero();
    to_ = NextWaypoint();
}

Vector3 ShakePath::NextWaypoint() {
    int n = settings_.waypoints;
    if (drawn_ >= n) return Vector3::zero();  // the last segment returns to the start
    int k = ++drawn_;
    float r = settings_.randomness;
    float phase[3] = {phase_.x, phase_.y, phase_.z};
    for (float& p : phase) {
        float deviation = rng_.Range(-r, r);
        if (settings_.harmonic)
            p = 180.0f * static_cast<float>((k - 1) % 2) + deviation;
        else
            p = std::fmod((k == 1 ? 0.0f : p + 180.0f) + deviation, 360.0f);
    }
    phase_ = {phase[0], phase[1], phase[2]};
    // With four waypoints the third gets 1 - 2/4 = 0.5 of the strength.
    float amp = settings_.fadeOut ? 1.0f - static_cast<float>(k - 1) / static_cast<float>(n) : 1.0f;
    Vector3 s = settings_.strength;
    return {amp * s.x * std::cos(phase_.x * Mathf::Deg2Rad), amp * s.y * std::cos(phase_.y * Mathf::Deg2Rad),
            amp * s.z * std::cos(phase_.z * Mathf::Deg2Rad)};
}

Vector3 ShakePath::OffsetAt(float p) {
    if (p <= 0 || p >= 1) return Vector3::zero();
    int segments = settings_.waypoints + 1;
    float x = p * static_cast<float>(segments);
    // With four waypoints there are five segments, so p = 0.5 gives x = 2.5: halfway through
    // segment 2. The min covers a p just below 1 that rounds up to 5.
    int j = std::min(static_cast<int>(x), segments - 1);
    if (j < segment_) Rewind();
    while (segment_ < j) {
        from_ = to_;
        to_ = NextWaypoint();
        ++segment_;
    }
    return Vector3::Lerp(from_, to_, x - static_cast<float>(j));
}

}  // namespace yf
