#pragma once

#include <cstdint>

#include "platform/math/Random.h"
#include "platform/math/Vector3.h"

namespace yf {

// The zigzag of a rotation shake: offsets in degrees per Euler axis, through a number of random
// waypoints, starting and ending at exactly zero.
//
// Waypoint k (1..n) has, on each axis a, the offset amp(k) * strength.a * cos(phase.a), where the
// phase is drawn per axis: harmonic: 180 * (k - 1) + U(-randomness, randomness), so the shake keeps
// swinging to the opposite side of the last waypoint; full: last phase + 180 + U(-randomness,
// randomness), a random walk that may drift. amp(k) falls linearly from 1 to 1/n with fade-out and
// is 1 without. The waypoints come from a private generator seeded once, so any point of the path
// can be drawn again (loops, yoyo) without storing it.
class ShakePath {
public:
    struct Settings {
        Vector3 strength;
        int waypoints = 1;
        float randomness = 0;
        bool fadeOut = true;
        bool harmonic = false;
    };

    ShakePath() = default;
    explicit ShakePath(const Settings& settings);
    // Starts the path from a seed; the waypoints are drawn from it as they are needed.
    void Begin(uint64_t seed);
    // Offset at progress p: zero at p <= 0 and p >= 1, the waypoints evenly spaced in between.
    Vector3 OffsetAt(float p);

private:
    void Rewind();
    Vector3 NextWaypoint();

    Random rng_;
    uint64_t seed_ = 0;
    Settings settings_;
    int drawn_ = 0;     // waypoints drawn since the last rewind
    Vector3 phase_;     // per axis, degrees, of the last waypoint drawn
    int segment_ = 0;   // the segment that from_ and to_ bound
    Vector3 from_, to_;
};

}  // namespace yf
