#pragma once

// Public face of the tweening library. Game code uses only this header.
//
//   tween::Move(t, end, 0.5f).SetEase(Ease::InOutSine).OnComplete([=] { ... });
//   Sequence s = tween::NewSequence();
//   s.Append(tween::Move(t, a, 1)).Append(tween::Move(t, b, 0.15f).SetEase(Ease::OutCirc));
//   s.Join(...); s.AppendInterval(1.5f); s.AppendCallback([] {...}); s.OnComplete([] {...});
//
// Tweens and sequences are owned by the engine's TweenManager and run by themselves once made;
// the Tween and Sequence values are handles (empty, or index plus generation) that test inactive
// once the tween has completed or been killed. A tween whose target object is destroyed is killed
// without touching it. A tween that sets no ease uses OutQuad; a sequence runs linearly.

#include <cstdint>
#include <functional>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"

namespace yf {

class Transform;

enum class LoopType { Restart, Yoyo };

// How a shake draws its random directions: Full is free, Harmonic keeps each new direction
// roughly opposite to the last, which reads as a smoother wobble.
enum class ShakeRandomness { Full, Harmonic };

using TweenCallback = std::function<void()>;

class Tween {
public:
    Tween() = default;
    Tween& SetEase(Ease ease);
    // loops: how many times the tween plays in all (1 = once, -1 = forever).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(TweenCallback callback);
    // Ends the tween where it is; no callback runs.
    void Kill();
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    uint32_t index = 0;
    uint32_t generation = 0;
};

class Sequence {
public:
    Sequence() = default;
    // Adds a tween after everything appended so far.
    Sequence& Append(Tween tween);
    // Adds a tween starting together with the last appended one.
    Sequence& Join(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& OnComplete(TweenCallback callback);
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Stops the sequence: none of its remaining tweens or callbacks run.
    void Kill();
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    uint32_t index = 0;
    uint32_t generation = 0;
};

namespace tween {

// World position of the transform to `end`.
Tween Move(Transform& target, Vector3 end, float duration);
Tween LocalMove(Transform& target, Vector3 end, float duration);
// World rotation to `end`.
Tween Rotate(Transform& target, Quaternion end, float duration);
// Local rotation to Euler angles (degrees), by the shortest way.
Tween LocalRotate(Transform& target, Vector3 endEuler, float duration);
// Shakes the local rotation around where it is now, by `strength` degrees per Euler axis; ends
// exactly where it started. vibrato: oscillations per second; randomness: degrees of deviation.
Tween ShakeRotation(Transform& target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true, ShakeRandomness mode = ShakeRandomness::Full);
// Any float through a getter and a setter (the start is read when the tween starts).
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Sequence NewSequence();

}  // namespace tween
}  // namespace yf
