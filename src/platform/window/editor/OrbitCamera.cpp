/*
 * Keeps the camera as a pivot, two angles and a distance, and derives the eye from them on demand.
 * The input methods change only these values, and view() builds a camera from them, leaving the
 * clip planes to the caller.
 */
#include "platform/window/editor/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

namespace yf {

namespace {
// At 90 the view would be vertical and yaw would only spin the picture.
constexpr float kMaxPitch = 89;

Quaternion Turn(float pitch, float yaw) { return Quaternion::Euler(pitch, yaw, 0); }
}  // namespace

void OrbitCamera::LookAs(const ViewCamera& view, float fallbackDistance) {
    const Vector3 f = view.forward().normalized();
    yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    // Pitch is positive downwards, hence -f.y. The inner clamp keeps rounding just past 1 from
    // making asin return NaN.
    pitch = std::clamp(std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg, -kMaxPitch, kMaxPitch);
    fieldOfView = view.fieldOfView;
    float d = fallbackDistance;
    // From height 10 with f.y = -0.5 the view meets height 0 after 20 units. Nearly level views
    // are left out, as the quotient would grow without bound.
    if (f.y < -1e-3f) d = -view.position.y / f.y;
    distance = std::clamp(d, kMinDistance, kMaxDistance);
    // Uses the clamped distance, so the eye stays where the view had it.
    pivot = view.position + f * distance;
}

void OrbitCamera::Orbit(float dxPixels, float dyPixels) {
    yaw = std::fmod(yaw + dxPixels * kDegreesPerPixel, 360.0f);
    pitch = std::clamp(pitch + dyPixels * kDegreesPerPixel, -kMaxPitch, kMaxPitch);
}

void OrbitCamera::Pan(float dxPixels, float dyPixels, float screenHeight) {
    // At the pivot's depth one pixel covers this much of the world.
    const float perPixel =
        2 * distance * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) / std::max(screenHeight, 1.0f);
    const Quaternion q = Turn(pitch, yaw);
    // The pivot moves against the mouse sideways; window y grows downwards, so the vertical sign
    // is the other way round.
    pivot = pivot - q * Vector3::right() * (dxPixels * perPixel) + q * Vector3::up() * (dyPixels * perPixel);
}

void OrbitCamera::Zoom(float steps) {
    // Each step scales the distance by 0.85: from 20, one step in gives 17 and one out about 23.5.
    distance = std::clamp(distance * std::pow(0.85f, steps), kMinDistance, kMaxDistance);
}

void OrbitCamera::Focus(Vector3 point) {
    pivot = point;
    // Focusing only shortens the distance; a camera already closer than kFocusDistance stays as
    // close.
    distance = std::min(distance, kFocusDistance);
}

Vector3 OrbitCamera::position() const { return pivot - Turn(pitch, yaw) * Vector3::forward() * distance; }

ViewCamera OrbitCamera::view() const {
    ViewCamera v;
    v.rotation = Turn(pitch, yaw);
    v.position = position();
    v.fieldOfView = fieldOfView;
    return v;
}

}  // namespace yf
