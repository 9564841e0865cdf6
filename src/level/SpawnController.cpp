#include "level/SpawnController.h"

#include "level/Level.h"
#include "level/LevelController.h"
#include "platform/math/Quaternion.h"
#include "platform/path/Path.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"

namespace yf {

void SpawnController::Reflect(Reflector& r) {
    r.Field("spawnTimes", spawnTimes);
    r.Field("soldierUnit", soldierUnit, true);
}

void SpawnController::StartSpawn() {
    // The spawner's level is the current one when it starts, so its path is the current path.
    LevelController* lc = LevelController::Instance();
    Level* level = lc ? lc->currentLevel.Get() : nullptr;
    if (Path* path = level ? level->path.Get() : nullptr) spawnPosition = path->GetPointPosition(path->pointCount() - 1);
    // Every delay counts from now; the routines run side by side and end with this component.
    for (float t : spawnTimes) StartRoutine(SpawnUnit(t));
}

Routine SpawnController::SpawnUnit(float spawnTime) {
    co_await WaitSeconds(spawnTime);
    // An ended level releases no more: the next level's road is current by now, and a unit would
    // walk it and stand there until its own level is removed.
    if (const Level* level = gameObject().GetComponentInParent<Level>(); level && level->isDone) co_return;
    // A root object, not part of the level's tree.
    if (soldierUnit) released.push_back(gameObject().scene().Clone(soldierUnit, spawnPosition, Quaternion::identity()).handle());
}

void SpawnController::OnDestroy() {
    for (ObjectHandle h : released)
        if (GameObject* unit = h.Get()) unit->scene().Destroy(*unit);
}

}  // namespace yf
