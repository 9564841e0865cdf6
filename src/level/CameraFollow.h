#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

// The camera rig: keeps its object at the target's position plus a fixed offset, optionally
// looking at the target. The game moves only the target (the camera manager's glide), so the
// view of every level is the same.
class CameraFollow : public Component {
    YF_COMPONENT(CameraFollow)
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    // Tweens move the target after Update, so during a glide the camera trails it by one frame.
    void Update() override;

    // Puts the object at target + offset now (and turns it to the target when lookAt).
    void Follow();

    ObjectHandle target;
    Vector3 offset;
    bool lookAt = false;
};

}  // namespace yf
