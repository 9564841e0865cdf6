#pragma once

#include "platform/math/Matrix4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace yf {

class Camera;

// Where the scene is seen from: the game's main camera, or a camera of the window's own (the
// editor's orbit camera). Screen points are pixels from the bottom left, as the input system has
// them; the z of a projected point is its distance in front of the eye.
struct ViewCamera {
    Vector3 position;
    Quaternion rotation;
    // Vertical, in degrees.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    static ViewCamera From(const Camera& camera);

    Vector3 forward() const { return rotation * Vector3::forward(); }
    Matrix4 view() const { return Matrix4::View(position, rotation); }
    Matrix4 projection(float aspect) const { return Matrix4::Perspective(fieldOfView, aspect, nearClip, farClip); }
    Vector3 WorldToScreen(Vector3 world, Vector2 screenSize) const;
    // A ray from the near plane through the screen point, with a unit direction.
    Ray ScreenPointToRay(Vector2 screen, Vector2 screenSize) const;
};

}  // namespace yf
