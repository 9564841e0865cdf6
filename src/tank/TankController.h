#pragma once

#include "platform/engine/Routine.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace yf {

class PathProjector;
class Transform;

// The player's side of a tank: a swipe drives it forward or backward along its own axis until it
// bumps the tank its sensor found, or until it touches the road, where it turns onto the path and
// drives towards the enemy end under the road controller's control.
class TankController : public Component {
    YF_COMPONENT(TankController)
public:
    // Prefix of the projector target's name; the tank's name follows it.
    static constexpr const char* kProjectorTargetPrefix = "PathTarget_";

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnTriggerEnter(GameObject& other) override;
    void OnDestroy() override;

    // Shakes this tank's rotation; the argument is the tank that bumped it.
    void Shake(Transform& otherTruckTransform);
    void MoveEnabled(bool enabled);

    Vector3 startInput;
    Vector3 endInput;
    Ref<PathProjector> pathProjector;
    ObjectHandle pathProjectorTarget;
    float distance = 0;
    bool inRoad = false;
    Sequence sequence;
    bool inMoveLock = false;
    bool isMoveEnabled = false;

private:
    void Move(Vector3 diff, TweenCallback action);
    void OnRoad();
    RoutineHandle MoveOnPathRoutine(float currentPercent);
    Routine MoveOnPath(float currentPercent);
    void ProjectorCalcualtor();
};

}  // namespace yf
