#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace yf {
class Engine;
}

namespace yf::app {

// Where a tank of the current level is in its life, read from its controller and combat flags.
enum class TankState { PARKED, DRIVING, ENTERING, ON_ROAD, ARRIVED, DEAD };

std::string_view TankStateName(TankState state);

struct TankView {
    ObjectHandle handle;
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 forward;
    // The turret's world rotation; none without a turret.
    std::optional<Quaternion> turretRotation;
    TankState state = TankState::PARKED;
    float health = 0;

    // World yaw in degrees, [0, 360): the bump shake and the turn onto the road show here. Worked
    // out when read, since only the trace reads it.
    float yaw() const { return rotation.eulerAngles().y; }
    // The turret's world yaw: its aim during a fight; none without a turret.
    std::optional<float> turretYaw() const {
        if (!turretRotation) return std::nullopt;
        return turretRotation->eulerAngles().y;
    }
};

struct UnitView {
    // The unit's distance along the path, as the road controller measured it last; none while it
    // has not been measured yet (or has no soldier left to measure).
    std::optional<float> distance;
    // Soldiers still alive.
    int soldiers = 0;
};

struct FightView {
    std::string tank;
    // Index of the unit in `units` (the road controller always fights its first unit).
    int unit = 0;
};

// The `_BaseColor` of each material of a level's tent or flag renderer.
struct MarkerColors {
    std::string role;  // the Level field without "Renderer": "enemyTent", "baseTent", "enemyFlag", "baseFlag"
    std::vector<Color> colors;
};

// What the simulator reads of the current level after a frame: its tanks, the soldier units on
// the road and the fight. Read-only; it looks the managers up without making them.
struct LevelView {
    bool present = false;
    // Index in the content's level list of the current level's template (the start offset
    // included), and that template's name.
    int templateIndex = 0;
    std::string templateName;
    // The controller's own count of its templates.
    int templateCount = 0;
    // The level lets tanks move (it has started and is not done).
    bool movementEnabled = false;
    bool done = false;
    // Soldier units the level's spawner releases in all.
    int spawnCount = 0;
    ObjectHandle levelObject;
    std::vector<TankView> tanks;
    std::vector<UnitView> units;
    std::optional<FightView> fight;
    // The end tents and flags, whose colours turn when the level is won or lost.
    std::vector<MarkerColors> markers;

    const TankView* FindTank(ObjectHandle handle) const;

    static LevelView Take(Engine& engine);
};

// Objects of the scene by kind. Bullets and explosions are the clones of the tanks' and
// soldiers' bullet and explosion templates, known by their root names.
struct ObjectCounts {
    size_t tanks = 0;
    size_t soldiers = 0;
    size_t soldierUnits = 0;
    size_t bullets = 0;
    size_t explosions = 0;
    size_t levelClones = 0;
    size_t total = 0;

    static ObjectCounts Take(Engine& engine);
};

}  // namespace yf::app
