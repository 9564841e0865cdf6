#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"
#include "platform/scene/Handle.h"

namespace yf {

class Path;
class PathFollower;
class SoldierUnit;
class Transform;
class TankController;
class TankFightController;

// The bookkeeper of the road: every tank that drove onto it and every living soldier unit, each in
// order of arrival. Each frame, while enabled, it measures them along the current path, holds back
// whoever is too close to the one before it, and starts the one fight between the leading tank and
// the first unit.
class RoadController : public Singleton<RoadController> {
    YF_COMPONENT(RoadController)
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Takes the current level's path and forgets every registered tank and unit.
    void SetRoadController(Ref<Path> path);
    void AddRoadTank(Transform& tank);
    void RemoveRoadTank(Transform& tank);
    void AddSoldierUnit(SoldierUnit& unit);
    void RemoveSoldierUnit(SoldierUnit& unit);
    // The unit has no soldiers left.
    void EndFight(SoldierUnit& unit);
    // The tank has just left the lists.
    void EndFight(Transform& tank);
    void Fail();

    bool enableCalculate = false;

    // Read access for the simulator's trace and for tests.
    const std::vector<Ref<PathFollower>>& roadTanks() const { return tankPathFollowers; }
    const std::vector<float>& roadTankDistances() const { return tankDistances; }
    const std::vector<Ref<SoldierUnit>>& roadSoldierUnits() const { return soldierUnits; }
    const std::vector<float>& roadSoldierDistances() const { return soldierDistances; }
    bool fighting() const { return isFighting; }
    float roadLength() const { return totalLenght; }
    Ref<Path> path() const { return spline; }

private:
    // Forgets tanks and units whose objects have gone without leaving the road, so that no stale
    // entry holds anyone back or blocks a fight; a fight that loses a side ends.
    void DropGone();
    void CalculateTankOnRoad();
    void CalculateSoldiers();
    void CalculateSoldierOnRoad();
    void CalculateFight();
    // Index of the tank with the largest road distance, the first on ties; -1 when none.
    int LeadingTankIndex() const;
    int IndexOf(const Ref<PathFollower>& follower) const;
    // The drive of the i-th road tank, as ControllerOf its follower finds it.
    TankController* ControllerAt(size_t i);
    // Ends the fight's hold: the tank that fought drives on and turns its turret to rest.
    void ReleaseTankThatFought();
    // The first unit walks on and stops firing; the tank that fought is released.
    void EndFightWithoutTank();

    Ref<Path> spline;
    float totalLenght = 0;
    float distanceBetweenTanks = 0;
    float distanceBetweenSoldierUnit = 0;
    float distanceBetweenSoldierUnitAndTank = 0;
    std::vector<Ref<PathFollower>> tankPathFollowers;
    std::vector<float> tankDistances;
    // Beside each road tank, its drive as last found. A living object's first TankController stays
    // its first (components are only ever added after the others), so while this resolves it is
    // what a look-up on the follower's object finds; a tank seen without one is looked up again.
    std::vector<Ref<TankController>> tankControllers;
    std::vector<Ref<SoldierUnit>> soldierUnits;
    std::vector<float> soldierDistances;
    bool isFighting = false;
    // The tank of the running fight, which the fight's end releases.
    Ref<PathFollower> fightingTank;
    // The first tank in the list, when a fight rather than the spacing rule stopped it.
    Ref<PathFollower> heldByFight;
    // The scene's order version after the last DropGone. Every entry (and the fight's tank) was
    // alive when it was put in or at that pass, and an object that goes moves the order, so while
    // it stays DropGone would drop nothing.
    uint64_t keptAliveAt = 0;
};

}  // namespace yf
