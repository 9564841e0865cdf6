#pragma once

#include <vector>

#include "platform/engine/Routine.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

// Releases a level's soldier units at the end of its path, one per spawn time.
class SpawnController : public Component {
    YF_COMPONENT(SpawnController)
public:
    void Reflect(Reflector& r) override;
    void StartSpawn();
    // Units this spawner released go with it: once its level is gone their road is gone too, and
    // left alone they would stand in the scene for the rest of the run.
    void OnDestroy() override;

    const std::vector<float>& times() const { return spawnTimes; }

private:
    Routine SpawnUnit(float spawnTime);

    std::vector<float> spawnTimes;
    TemplateRef soldierUnit;
    Vector3 spawnPosition;
    std::vector<ObjectHandle> released;
};

}  // namespace yf
