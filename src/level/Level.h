#pragma once

#include "platform/engine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

class MeshRenderer;
class Path;

// The root of a level clone: ties together its road, its two tents and flags and the camera
// point, lets its tanks move once started, and ends the level exactly once, by a win or a loss,
// with a three-second colour animation.
class Level : public Component {
    YF_COMPONENT(Level)
public:
    void Reflect(Reflector& r) override;
    void Start() override;

    void StartLevel();
    void ChangeTentColor(bool isSuccess);

    Ref<Path> path;
    Ref<MeshRenderer> enemyTentRenderer;
    Ref<MeshRenderer> baseTentRenderer;
    Ref<MeshRenderer> enemyFlagRenderer;
    Ref<MeshRenderer> baseFlagRenderer;
    ObjectHandle cameraTarget;
    bool enableMovement = false;
    bool isDone = false;

private:
    Routine TentChangeColorRoutine(bool isSuccess);
};

}  // namespace yf
