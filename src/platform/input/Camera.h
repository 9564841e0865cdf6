#pragma once

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Ray.h"
#include "platform/scene/Component.h"

namespace yf {

class Scene;

// A perspective camera looking along its object's forward axis, over the whole screen (whose size
// the InputSystem holds). Viewport points run from (0, 0) at the bottom left to (1, 1) at the top
// right; screen points are pixels from the bottom left. The z of a viewport or screen point is the
// distance in front of the camera along its forward axis.
class Camera : public Component {
    YF_COMPONENT(Camera)
public:
    // Vertical, in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The scene's main camera (see InputSystem::mainCamera), or null.
    static Camera* main(Scene& scene);

    // Width over height of the screen.
    float aspect() const;

    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector2 screen) const { return ScreenToViewportPoint(Vector3{screen.x, screen.y, 0}); }
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }
    // A ray from the near plane through the point, with a unit direction.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0}); }

    void Awake() override;
    void Reflect(Reflector& r) override;

private:
    Vector2 screenSize() const;
    // The camera-space direction through a viewport point, with z = 1.
    Vector3 ViewDirection(Vector3 viewport) const;
};

}  // namespace yf
