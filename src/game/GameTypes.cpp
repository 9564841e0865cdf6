/*
 * Registers the game's own component types directly, one call per class, in the groups core,
 * level, road, tank and aids. Unlike RegisterGameComponents it does not call the groups' functions
 * and leaves out the engine's path, physics and render components. The core and aids entries
 * repeat what RegisterCoreComponents and RegisterAidsComponents register, so a type added to
 * either of those needs its own line here if this registry is to know it as well.
 */
#include "game/GameTypes.h"

#include "aids/GridManager.h"
#include "aids/ParticleLifeTime.h"
#include "aids/SizeElement.h"
#include "core/Button.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "core/Text.h"
#include "core/UIManager.h"
#include "level/CameraFollow.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "level/LevelEndController.h"
#include "level/SpawnController.h"
#include "platform/engine/ComponentRegistry.h"
#include "road/RoadController.h"
#include "road/Soldier.h"
#include "road/SoldierUnit.h"
#include "tank/AccelerationCalculator.h"
#include "tank/RaycastCalculate.h"
#include "tank/TankBody.h"
#include "tank/TankController.h"
#include "tank/TankFightController.h"
#include "tank/TankTrackMovement.h"
#include "tank/TrackBelt.h"

namespace yf {

void RegisterGameTypes(ComponentRegistry& registry) {
    // core
    registry.Register<GameManager>();
    registry.Register<UIManager>();
    registry.Register<CameraManager>();
    registry.Register<Button>();
    registry.Register<Text>();
    // level
    registry.Register<LevelController>();
    registry.Register<Level>();
    registry.Register<LevelEndController>();
    registry.Register<SpawnController>();
    registry.Register<CameraFollow>();
    // road
    registry.Register<RoadController>();
    registry.Register<SoldierUnit>();
    registry.Register<Soldier>();
    // tank
    registry.Register<TankController>();
    registry.Register<TankFightController>();
    registry.Register<TankBody>();
    registry.Register<RaycastCalculate>();
    registry.Register<AccelerationCalculator>();
    registry.Register<TankTrackMovement>();
    registry.Register<TrackBelt>();
    // aids
    registry.Register<GridManager>();
    // GridManager refers to elements of this type through its sizeElements list, so content that
    // fills the list needs both.
    registry.Register<SizeElement>();
    registry.Register<ParticleLifeTime>();
}

}  // namespace yf
