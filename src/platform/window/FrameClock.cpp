/*
 * Turns the real length of a frame into a number of fixed steps and carries the unspent fraction
 * to the next frame. Pausing or resuming clears that carry, so no old time is owed afterwards.
 */
#include "platform/window/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace yf {

int FrameClock::Advance(double realSeconds) {
    behind_ = false;
    if (paused_) {
        accumulator_ = 0;
        bool once = stepOnce_;
        stepOnce_ = false;
        return once ? 1 : 0;
    }
    // At speed 1 and a step of 1/240 s, a 1/60 s frame yields 4 steps.
    accumulator_ += std::clamp(realSeconds, 0.0, kMaxFrameSeconds) * speed_;
    // A hair of tolerance: frames of exactly n steps must not leave n - 1 by rounding.
    int steps = static_cast<int>(std::floor(accumulator_ / step_ + 1e-6));
    if (steps > maxSteps_) {
        steps = maxSteps_;
        behind_ = true;
        accumulator_ = 0;
        return steps;
    }
    // The tolerance may grant a step slightly early, which would leave a tiny negative remainder.
    accumulator_ = std::max(0.0, accumulator_ - steps * step_);
    return steps;
}

void FrameClock::SetPaused(bool paused) {
    paused_ = paused;
    stepOnce_ = false;
    accumulator_ = 0;
}

void FrameClock::SetSpeed(float speed) { speed_ = std::clamp(speed, kMinSpeed, kMaxSpeed); }

}  // namespace yf
