#pragma once

// Public face of the tweening library. Game code uses only this header.
//
//   tween::Move(t, end, 0.5f).SetEase(Ease::InOutSine).OnComplete([=] { ... });
//   Sequence s = tween::NewSequence(scene().tweens());
//   s.Append(tween::Move(t, a, 1)).Append(tween::Move(t, b, 0.15f).SetEase(Ease::OutCirc));
//   s.Join(...); s.AppendInterval(1.5f); s.AppendCallback([] {...}); s.OnComplete([] {...});
//
// Tweens and sequences are owned by their run's TweenManager and run by themselves once made;
// the Tween and Sequence values are handles (empty, or manager, index and generation) that test inactive
// once the tween has completed or been killed. Nothing needs to keep them.
//
// Timing, which the game's behaviour depends on:
// - Tweens advance in frame phase 5, after Update. A tween made during a frame before that phase
//   (in Start, physics contacts, input, Update, or between frames) advances by that frame's full
//   frame duration in the same frame. A tween made inside a tween callback, or in phase 6 or 7,
//   first advances in the next frame.
// - Start values are read when a tween starts playing, in its first advance; for a tween inside a
//   sequence, when the sequence's timeline reaches it. So a second appended move starts where the
//   first one ended, and moving an object before its tween starts moves the tween's start.
// - A duration of 0 (or less) completes in the frame the tween starts: its end value is applied
//   and its callback runs in that same phase. Loops have no effect on it.
// - A tween that sets no ease uses OutQuad. A sequence runs linearly; each tween in it keeps its
//   own ease.
// - Completion callbacks run after the final value has been applied. When one runs, the tween is
//   already inactive, so a Kill inside it does nothing.
// - Loops: the number of plays in all (1 = once, -1 = forever). Restart jumps back to the start
//   value; Yoyo plays every second loop backwards, so an even count ends exactly on the start
//   value. OnComplete runs once, after the last loop.
//
// Sequences:
// - A sequence is one timeline. Append places a tween (or interval, or callback) after
//   everything so far; Join places a tween at the start of the last item appended. In one advance
//   the timeline moves from its old to its new position and everything in between happens in
//   time order: a tween that ends inside the step is completed and the time left over flows into
//   the tweens that follow; callbacks and tween completions fire at their positions, and items at
//   the same position in the order they were added.
// - A tween appended or joined into a sequence no longer runs on its own; from then on it is
//   active exactly as long as its sequence. Set its ease, loops and callback before adding it;
//   loops of -1 count as 1 inside a sequence.
// - A sequence with no items or no length completes in its first advance.
// - On a yoyo loop the timeline runs back: values are applied, callbacks placed with
//   AppendCallback fire as they are crossed (turning points count once), tween completion
//   callbacks do not run.
//
// Killing and lifetime:
// - Kill stops a tween or sequence where it is; none of its remaining tweens or callbacks run,
//   also when the Kill comes from one of the sequence's own callbacks. Killing a tween that is
//   inside a sequence kills the sequence.
// - Targets are held as object handles and resolved on every advance. A tween whose target object
//   has been destroyed, or is marked for destruction, is killed without touching it; a sequence
//   that contains such a tween is killed whole, before any more of its callbacks run.
// - Loading a scene kills every tween and sequence.

#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"
#include "platform/tween/InlineFunction.h"

namespace yf {

class Transform;
class GameObject;
class TweenManager;

enum class LoopType { Restart, Yoyo };

// How a shake draws its random directions: Full is free, Harmonic keeps each new direction
// roughly opposite to the last, which reads as a smoother wobble.
enum class ShakeRandomness { Full, Harmonic };

// Callbacks of up to 48 bytes of captures (a `this` plus a std::function, say) are stored inline.
using TweenCallback = InlineFunction<void(), 48>;
using TweenGetter = InlineFunction<float(), 16>;
using TweenSetter = InlineFunction<void(float), 16>;

class Tween {
public:
    Tween() = default;
    Tween& SetEase(Ease ease);
    // loops: how many times the tween plays in all (1 = once, -1 = forever).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(TweenCallback callback);
    // Ties a value tween to an object: it is killed, without calling its setter, once the object
    // goes. Transform tweens are tied to their target already.
    Tween& SetLink(const GameObject& owner);
    // Ends the tween where it is; no callback runs.
    void Kill();
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    TweenManager* manager = nullptr;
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
    // Whether the manager's next advance, by `dt`, may complete the sequence (run its OnComplete);
    // false only when it surely does not. A sequence not running by itself, or none, may.
    bool MayCompleteWithin(float dt) const;

    TweenManager* manager = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;
};

namespace tween {

// World position of the transform to `end`.
Tween Move(Transform& target, Vector3 end, float duration);
Tween LocalMove(Transform& target, Vector3 end, float duration);
// World rotation to `end`, along the shortest arc.
Tween Rotate(Transform& target, Quaternion end, float duration);
// Local rotation to Euler angles (degrees), along the shortest arc.
Tween LocalRotate(Transform& target, Vector3 endEuler, float duration);
// Shakes the local rotation around where it is at the start, by up to `strength` degrees per
// Euler axis, turning about the object's own axes; ends exactly where it started. vibrato: how
// many times a second the shake changes direction; randomness: degrees by which each swing may
// deviate (see ShakePath). Its random draws come from the engine's generator.
Tween ShakeRotation(Transform& target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true, ShakeRandomness mode = ShakeRandomness::Full);
// Any float through a getter and a setter (the start is read when the tween starts).
// Value tweens and sequences have no target to find their run by: they are made in the manager
// given, `scene().tweens()` in a component.
Tween To(TweenManager& tweens, TweenGetter getter, TweenSetter setter, float end, float duration);
Sequence NewSequence(TweenManager& tweens);

}  // namespace tween
}  // namespace yf
