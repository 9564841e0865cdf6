#pragma once

#include <functional>
#include <optional>

#include "core/Singleton.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace yf {

class Transform;

// Places the object the camera rig follows; only its world position is changed.
class CameraManager : public Singleton<CameraManager> {
    YF_COMPONENT(CameraManager)
public:
    static constexpr float kGlideSeconds = 0.5f;

    ObjectHandle cameraTarget;

    void Reflect(Reflector& r) override;

    // Puts the camera target on the given object's world position at once.
    void MoveDirecktTarget(const Transform& targetTransform);
    void MoveDirecktTarget(ObjectHandle targetTransform);
    // Glides the camera target in 0.5 s (in-out sine) to where the given object is now, then
    // calls action (may be empty). The glide is owned by the tween library. Without a camera
    // target or a destination nothing moves, but action still comes 0.5 s later so the level
    // sequence does not stall.
    void MoveCameraTarget(const Transform& targetTransform, std::function<void()> action);
    void MoveCameraTarget(ObjectHandle targetTransform, std::function<void()> action);

private:
    void Glide(std::optional<Vector3> end, std::function<void()> action);
};

}  // namespace yf
