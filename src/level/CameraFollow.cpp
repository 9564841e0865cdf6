/*
 * Recomputes the position from the target in Start and in each Update, so nothing accumulates
 * between frames. Without a live target the object stays where it is.
 */
#include "level/CameraFollow.h"

#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

namespace yf {

void CameraFollow::Reflect(Reflector& r) {
    r.Field("target", target, true);
    r.Field("offset", offset);
    r.Field("lookAt", lookAt);
}

void CameraFollow::Start() { Follow(); }

void CameraFollow::Update() { Follow(); }

void CameraFollow::Follow() {
    GameObject* t = target.Get();
    if (!t) return;
    const Vector3 focus = t->transform().position();
    const Vector3 position = focus + offset;
    transform().SetPosition(position);
    // A zero offset leaves no direction to look along, so the rotation is kept.
    if (lookAt && (focus - position).sqrMagnitude() > 0.0f)
        transform().SetRotation(Quaternion::LookRotation(focus - position));
}

}  // namespace yf
