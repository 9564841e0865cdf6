#pragma once

namespace yf {

// How many fixed logic steps each rendered frame runs. Real time, scaled by the game speed, fills
// an accumulator that steps drain; at most `maxSteps` run per frame and the time beyond them is
// dropped, so a machine too slow for the step makes game time run slower instead of falling
// further behind every frame. Paused, nothing runs but a single step asked for.
class FrameClock {
public:
    static constexpr float kMinSpeed = 0.25f;
    static constexpr float kMaxSpeed = 4.0f;
    // A longer frame (a dragged window, a debugger) counts as this long.
    static constexpr double kMaxFrameSeconds = 0.25;

    FrameClock(double step, int maxSteps) : step_(step), maxSteps_(maxSteps) {}

    // Steps to run for a frame that took `realSeconds`.
    int Advance(double realSeconds);

    bool paused() const { return paused_; }
    void SetPaused(bool paused);
    // While paused: the next Advance runs exactly one step.
    void StepOnce() { stepOnce_ = true; }
    float speed() const { return speed_; }
    // Clamped to [kMinSpeed, kMaxSpeed].
    void SetSpeed(float speed);
    // Twice or half the speed, within the bounds.
    void Faster() { SetSpeed(speed_ * 2); }
    void Slower() { SetSpeed(speed_ / 2); }
    // Seconds of game time owed, less than one step after an uncapped frame.
    double owed() const { return accumulator_; }
    // True when the last Advance hit the cap and dropped time.
    bool behind() const { return behind_; }

private:
    double step_;
    int maxSteps_;
    double accumulator_ = 0;
    float speed_ = 1;
    bool paused_ = false;
    bool stepOnce_ = false;
    bool behind_ = false;
};

}  // namespace yf
