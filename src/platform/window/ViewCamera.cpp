/*
 * Copies a camera's pose and lens into a plain value and converts between world points and screen
 * pixels with it. Both conversions build on the same half-angle tangent and aspect, so they undo
 * each other for points in front of the eye and must be changed together.
 */
#include "platform/window/ViewCamera.h"

#include <cmath>

#include "platform/input/Camera.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"

namespace yf {

ViewCamera ViewCamera::From(const Camera& camera) {
    ViewCamera v;
    v.position = camera.transform().position();
    v.rotation = camera.transform().rotation();
    v.fieldOfView = camera.fieldOfView;
    v.nearClip = camera.nearClipPlane;
    v.farClip = camera.farClipPlane;
    return v;
}

Vector3 ViewCamera::WorldToScreen(Vector3 world, Vector2 screenSize) const {
    // The same projection as Camera::WorldToViewportPoint, so what is drawn is what is picked.
    Vector3 p = Quaternion::Inverse(rotation) * (world - position);
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    // Keeps a point level with the eye from dividing by zero. Points behind the eye still get an x
    // and y, so callers have to check the returned z.
    float z = p.z != 0 ? p.z : 1e-30f;
    return {(0.5f + 0.5f * p.x / (z * tanHalf * aspect)) * screenSize.x,
            (0.5f + 0.5f * p.y / (z * tanHalf)) * screenSize.y, p.z};
}

Ray ViewCamera::ScreenPointToRay(Vector2 screen, Vector2 screenSize) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    float vx = screenSize.x > 0 ? screen.x / screenSize.x : 0.5f;
    float vy = screenSize.y > 0 ? screen.y / screenSize.y : 0.5f;
    // The local z is 1, so d * nearClip ends on the near plane at any angle; normalising d first
    // would put the origin on a sphere instead.
    Vector3 d = rotation * Vector3{(vx * 2 - 1) * tanHalf * aspect, (vy * 2 - 1) * tanHalf, 1.0f};
    return {position + d * nearClip, d.normalized()};
}

}  // namespace yf
