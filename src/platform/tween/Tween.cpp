#include "platform/tween/Tween.h"

#include <cmath>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"

namespace yf {

namespace {
TweenManager& Manager() { return Engine::Current().tweens(); }
}  // namespace

Tween& Tween::SetEase(Ease ease) {
    Manager().SetEase(index, generation, ease);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    Manager().SetLoops(index, generation, loops, type);
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    Manager().SetOnComplete(index, generation, std::move(callback));
    return *this;
}

Tween& Tween::SetLink(const GameObject& owner) {
    Manager().SetLink(index, generation, owner.handle());
    return *this;
}

void Tween::Kill() { Manager().Kill(index, generation); }

bool Tween::IsActive() const {
    Engine* e = Engine::CurrentOrNull();
    return e && e->tweens().IsAlive(index, generation);
}

Sequence& Sequence::Append(Tween tween) {
    Manager().Add(*this, tween, false);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    Manager().Add(*this, tween, true);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Manager().AddInterval(*this, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    Manager().AddCallback(*this, std::move(callback));
    return *this;
}

Sequence& Sequence::OnComplete(TweenCallback callback) {
    Manager().SetOnComplete(index, generation, std::move(callback));
    return *this;
}

Sequence& Sequence::SetLoops(int loops, LoopType type) {
    Manager().SetLoops(index, generation, loops, type);
    return *this;
}

void Sequence::Kill() { Manager().Kill(index, generation); }

bool Sequence::IsActive() const {
    Engine* e = Engine::CurrentOrNull();
    return e && e->tweens().IsAlive(index, generation);
}

namespace tween {

Tween Move(Transform& target, Vector3 end, float duration) { return Manager().NewVector(false, target, end, duration); }

Tween LocalMove(Transform& target, Vector3 end, float duration) {
    return Manager().NewVector(true, target, end, duration);
}

Tween Rotate(Transform& target, Quaternion end, float duration) {
    return Manager().NewRotation(false, target, end, duration);
}

Tween LocalRotate(Transform& target, Vector3 endEuler, float duration) {
    return Manager().NewRotation(true, target, Quaternion::Euler(endEuler), duration);
}

Tween ShakeRotation(Transform& target, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                    ShakeRandomness mode) {
    ShakePath::Settings s;
    s.strength = strength;
    s.waypoints = static_cast<int>(std::lround(static_cast<float>(vibrato) * duration));
    s.randomness = randomness;
    s.fadeOut = fadeOut;
    s.harmonic = mode == ShakeRandomness::Harmonic;
    return Manager().NewShake(target, duration, s);
}

Tween To(TweenGetter getter, TweenSetter setter, float end, float duration) {
    return Manager().NewFloat(std::move(getter), std::move(setter), end, duration);
}

Sequence NewSequence() { return Manager().NewSequence(); }

}  // namespace tween
}  // namespace yf
