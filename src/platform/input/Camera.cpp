/*
 * Converts points between screen pixels, viewport fractions and the world, reading the screen size
 * from the input system on each call, so a resize needs no update here. Screen conversions go
 * through the viewport form.
 */
#include "platform/input/Camera.h"

#include <cmath>

#include "platform/scene/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

Camera* Camera::main(Scene& scene) { return scene.input().mainCamera(); }

Vector2 Camera::screenSize() const { return scene().input().screenSize(); }

float Camera::aspect() const {
    Vector2 s = screenSize();
    // A screen without height counts as square, which avoids a division by zero.
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    Vector2 s = screenSize();
    return {s.x > 0 ? screen.x / s.x : 0, s.y > 0 ? screen.y / s.y : 0, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    Vector2 s = screenSize();
    return {viewport.x * s.x, viewport.y * s.y, viewport.z};
}

Vector3 Camera::ViewDirection(Vector3 viewport) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // At 60 degrees tanHalf is about 0.577, so viewport y = 1 gives 0.577, y = 0.5 gives 0 and y =
    // 0 gives -0.577.
    return {(viewport.x * 2 - 1) * tanHalf * aspect(), (viewport.y * 2 - 1) * tanHalf, 1.0f};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    Vector3 p = Quaternion::Inverse(t.rotation()) * (world - t.position());
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // A point in the camera's plane has no projection; it is sent to infinity like a projection would.
    float z = p.z != 0 ? p.z : 1e-30f;
    // Returns the true p.z, not the substitute, so callers can tell a point behind the camera by
    // its negative z.
    return {0.5f + 0.5f * p.x / (z * tanHalf * aspect()), 0.5f + 0.5f * p.y / (z * tanHalf), p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Transform& t = transform();
    // The direction has z = 1, so scaling it by viewport.z gives depth along the forward axis, not
    // distance along the ray.
    return t.position() + t.rotation() * (ViewDirection(viewport) * viewport.z);
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Transform& t = transform();
    Vector3 d = t.rotation() * ViewDirection(viewport);
    // The origin needs d before normalizing: only with forward length 1 does d * nearClipPlane end
    // on the near plane.
    return {t.position() + d * nearClipPlane, d.normalized()};
}

void Camera::Awake() { scene().input().AddCamera(*this); }

void Camera::Reflect(Reflector& r) {
    r.Field("fieldOfView", fieldOfView);
    r.Field("nearClipPlane", nearClipPlane);
    r.Field("farClipPlane", farClipPlane);
}

}  // namespace yf
