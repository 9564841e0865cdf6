/*
 * Moves the camera target either at once or by a tween. The handle overloads resolve their object
 * first, and both MoveCameraTarget forms end in Glide, which also takes care of the completion
 * action.
 */
#include "core/CameraManager.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace yf {

void CameraManager::Reflect(Reflector& r) { r.Field("cameraTarget", cameraTarget, true); }

void CameraManager::MoveDirecktTarget(const Transform& targetTransform) {
    if (GameObject* target = cameraTarget.Get()) target->transform().SetPosition(targetTransform.position());
}

void CameraManager::MoveDirecktTarget(ObjectHandle targetTransform) {
    if (GameObject* o = targetTransform.Get()) MoveDirecktTarget(o->transform());
}

void CameraManager::MoveCameraTarget(const Transform& targetTransform, std::function<void()> action) {
    // The end point is fixed now: a destination that moves later is not followed.
    Glide(targetTransform.position(), std::move(action));
}

void CameraManager::MoveCameraTarget(ObjectHandle targetTransform, std::function<void()> action) {
    GameObject* o = targetTransform.Get();
    // A destination that is gone becomes nullopt instead of an early return, so that Glide still
    // runs the action.
    Glide(o ? std::optional<Vector3>(o->transform().position()) : std::nullopt, std::move(action));
}

void CameraManager::Glide(std::optional<Vector3> end, std::function<void()> action) {
    GameObject* target = cameraTarget.Get();
    if (target && end) {
        // The end is a copied position, so the destination object may be destroyed during the
        // glide.
        Tween glide = tween::Move(target->transform(), *end, kGlideSeconds).SetEase(Ease::InOutSine);
        if (action) glide.OnComplete(std::move(action));
        return;
    }
    // An empty sequence of the same length stands in for the glide and keeps the action's timing.
    if (action) tween::NewSequence(scene().tweens()).AppendInterval(kGlideSeconds).OnComplete(std::move(action));
}

}  // namespace yf
