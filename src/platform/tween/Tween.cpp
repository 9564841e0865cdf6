/*
 * Forwards the chainable calls on tweens and sequences to the TweenManager that holds their state,
 * and offers the functions that start them. A handle carries a manager pointer, an index and a
 * generation, and passes the last two along with its own calls. Without a manager the setters and
 * Kill do nothing, so a chain can run on an empty handle.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <utility>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"

namespace yf {

namespace {
// A transform's tweens go to the manager of the scene its object is in, so the target needs a game
// object and a scene when the tween is made.
TweenManager& Of(Transform& target) { return target.gameObject().scene().tweens(); }
}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (manager) manager->SetEase(index, generation, ease);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (manager) manager->SetLoops(index, generation, loops, type);
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    if (manager) manager->SetOnComplete(index, generation, std::move(callback));
    return *this;
}

Tween& Tween::SetLink(const GameObject& owner) {
    if (manager) manager->SetLink(index, generation, owner.handle());
    return *this;
}

void Tween::Kill() {
    if (manager) manager->Kill(index, generation);
}

bool Tween::IsActive() const {
    return manager && manager->IsAlive(index, generation);
}

// Append and Join differ only in the flag handed to Add: false here, true for Join.
Sequence& Sequence::Append(Tween tween) {
    if (manager) manager->Add(*this, tween, false);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (manager) manager->Add(*this, tween, true);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (manager) manager->AddInterval(*this, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (manager) manager->AddCallback(*this, std::move(callback));
    return *this;
}

Sequence& Sequence::OnComplete(TweenCallback callback) {
    if (manager) manager->SetOnComplete(index, generation, std::move(callback));
    return *this;
}

Sequence& Sequence::SetLoops(int loops, LoopType type) {
    if (manager) manager->SetLoops(index, generation, loops, type);
    return *this;
}

void Sequence::Kill() {
    if (manager) manager->Kill(index, generation);
}

bool Sequence::IsActive() const {
    return manager && manager->IsAlive(index, generation);
}

// An empty handle answers true, although IsActive answers false for it, so a caller waiting on
// this is not held up by a sequence that does not exist.
bool Sequence::MayCompleteWithin(float dt) const {
    return !manager || manager->MayCompleteWithin(index, generation, dt);
}

namespace tween {

Tween Move(Transform& target, Vector3 end, float duration) { return Of(target).NewVector(false, target, end, duration); }

Tween LocalMove(Transform& target, Vector3 end, float duration) {
    return Of(target).NewVector(true, target, end, duration);
}

Tween Rotate(Transform& target, Quaternion end, float duration) {
    return Of(target).NewRotation(false, target, end, duration);
}

Tween LocalRotate(Transform& target, Vector3 endEuler, float duration) {
    // The Euler angles become a quaternion here, so whole turns are lost: an end of 360 degrees is
    // the same rotation as 0.
    return Of(target).NewRotation(true, target, Quaternion::Euler(endEuler), duration);
}

Tween ShakeRotation(Transform& target, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                    ShakeRandomness mode) {
    ShakePath::Settings s;
    s.strength = strength;
    // vibrato counts waypoints per second: 10 over 0.25 seconds gives 2.5, which lround takes to
    // 3. A product that rounds to 0 is raised to 1 by the ShakePath constructor.
    s.waypoints = static_cast<int>(std::lround(static_cast<float>(vibrato) * duration));
    s.randomness = randomness;
    s.fadeOut = fadeOut;
    s.harmonic = mode == ShakeRandomness::Harmonic;
    return Of(target).NewShake(target, duration, s);
}

// There is no transform to find a scene from, so the caller names the manager.
Tween To(TweenManager& tweens, TweenGetter getter, TweenSetter setter, float end, float duration) {
    return tweens.NewFloat(std::move(getter), std::move(setter), end, duration);
}

Sequence NewSequence(TweenManager& tweens) { return tweens.NewSequence(); }

}  // namespace tween
}  // namespace yf
