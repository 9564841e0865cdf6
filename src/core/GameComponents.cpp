/*
 * Fills one registry by calling the registration function of each group in turn: first the
 * engine's path, physics and render components, then the game's core, level, road, tank and aids.
 * A new group needs its own call here.
 */
#include "core/GameComponents.h"

#include "aids/AidsComponents.h"
#include "core/CoreComponents.h"
#include "level/LevelComponents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/path/PathComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "road/RoadComponents.h"
#include "tank/TankComponents.h"

namespace yf {

void RegisterGameComponents(ComponentRegistry& registry) {
    RegisterPathComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterCoreComponents(registry);
    RegisterLevelComponents(registry);
    RegisterRoadComponents(registry);
    RegisterTankComponents(registry);
    RegisterAidsComponents(registry);
}

}  // namespace yf
