/*
 * Makes the level components known to the registry by type. A component type added to this folder
 * needs its own line here before content may name it.
 */
#include "level/LevelComponents.h"

#include "level/CameraFollow.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "level/LevelEndController.h"
#include "level/SpawnController.h"
#include "platform/engine/ComponentRegistry.h"

namespace yf {

void RegisterLevelComponents(ComponentRegistry& registry) {
    registry.Register<LevelController>();
    registry.Register<Level>();
    registry.Register<LevelEndController>();
    registry.Register<SpawnController>();
    registry.Register<CameraFollow>();
}

}  // namespace yf
