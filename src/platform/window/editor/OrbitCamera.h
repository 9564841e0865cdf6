#pragma once

#include "platform/math/Vector3.h"
#include "platform/window/ViewCamera.h"

namespace yf {

// The editor's free camera: it circles a pivot point at a distance, turned by yaw (about the
// world's up) and pitch (positive looks down). Mouse movement comes in pixels.
class OrbitCamera {
public:
    Vector3 pivot;
    float yaw = 0;
    float pitch = 45;
    float distance = 20;
    float fieldOfView = 60;

    static constexpr float kDegreesPerPixel = 0.3f;
    static constexpr float kMinDistance = 1;
    static constexpr float kMaxDistance = 500;

    // Takes over the view: same eye, same direction, pivoting on the point where the view meets
    // the ground (or `fallbackDistance` ahead when it looks above the horizon).
    void LookAs(const ViewCamera& view, float fallbackDistance = 20);
    // Turns about the pivot; pitch stays short of straight up or down.
    void Orbit(float dxPixels, float dyPixels);
    // Slides the pivot across the view so the scene follows the mouse (for a view `screenHeight`
    // pixels tall).
    void Pan(float dxPixels, float dyPixels, float screenHeight);
    // Wheel steps: positive comes closer.
    void Zoom(float steps);
    // Circles `point` from closer by, keeping the direction of view.
    void Focus(Vector3 point);
    static constexpr float kFocusDistance = 12;

    Vector3 position() const;
    ViewCamera view() const;
};

}  // namespace yf
