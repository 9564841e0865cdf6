/*
 * Keeps the road's traffic in parallel lists, spaces it out and runs at most one fight at a time.
 * Index i means the same tank in tankPathFollowers, tankDistances and tankControllers, and the
 * same unit in soldierUnits and soldierDistances, so an insertion or erasure must touch the whole
 * group. Update refreshes the distances before the move orders that depend on them. CalculateFight
 * opens a fight; a removed tank, an emptied unit or DropGone closes it through
 * ReleaseTankThatFought, while SetRoadController simply clears it.
 */
#include "road/RoadController.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "road/SoldierUnit.h"
#include "tank/TankController.h"
#include "tank/TankFightController.h"

namespace yf {

namespace {
// Null means either that the follower has gone or that its object has no such component, so
// callers need one test for both; FightOf works the same way.
TankController* ControllerOf(const Ref<PathFollower>& follower) {
    PathFollower* f = follower.Get();
    return f ? f->gameObject().GetComponent<TankController>() : nullptr;
}
TankFightController* FightOf(const Ref<PathFollower>& follower) {
    PathFollower* f = follower.Get();
    return f ? f->gameObject().GetComponent<TankFightController>() : nullptr;
}
}  // namespace

void RoadController::Reflect(Reflector& r) {
    r.Field("distanceBetweenTanks", distanceBetweenTanks);
    r.Field("distanceBetweenSoldierUnit", distanceBetweenSoldierUnit);
    r.Field("distanceBetweenSoldierUnitAndTank", distanceBetweenSoldierUnitAndTank);
    r.Field("enableCalculate", enableCalculate);
}

void RoadController::Start() {
    // Overrides the value Reflect gave the field: no frame is calculated until something sets it
    // after Start.
    enableCalculate = false;
    if (GameManager* gm = GameManager::Instance()) {
        // The callback holds a Ref instead of `this`, so a failure announced after the controller
        // has gone does nothing.
        Ref<RoadController> self = this;
        gm->OnGameFail.Add([self] {
            if (RoadController* rc = self.Get()) rc->Fail();
        });
    }
}

void RoadController::Update() {
    if (!enableCalculate) return;
    // Stale entries go first, because the spacing steps compare neighbours by index and a dead one
    // would still hold back whoever follows it.
    DropGone();
    CalculateTankOnRoad();
    CalculateSoldiers();
    CalculateSoldierOnRoad();
    // Runs last, on the distances measured this frame, so its stop orders also override a move
    // order the spacing steps have just given the same tank.
    CalculateFight();
}

// Clears the fight without giving anyone a move order, unlike the EndFight overloads. A null path
// gives length 0, which makes every tank distance 0.
void RoadController::SetRoadController(Ref<Path> path) {
    spline = path;
    Path* p = spline.Get();
    totalLenght = p ? p->length() : 0.0f;
    isFighting = false;
    fightingTank = {};
    heldByFight = {};
    tankPathFollowers.clear();
    tankDistances.clear();
    tankControllers.clear();
    soldierUnits.clear();
    soldierDistances.clear();
}

void RoadController::AddRoadTank(Transform& tank) {
    PathFollower* follower = tank.gameObject().GetComponent<PathFollower>();
    if (!follower) return;
    tankPathFollowers.push_back(follower);
    // A placeholder that keeps the lists aligned until CalculateTankOnRoad measures the tank.
    tankDistances.push_back(0.0f);
    tankControllers.push_back(tank.gameObject().GetComponent<TankController>());
}

void RoadController::RemoveRoadTank(Transform& tank) {
    PathFollower* follower = tank.gameObject().GetComponent<PathFollower>();
    if (!follower) return;
    Ref<PathFollower> ref = follower;
    for (size_t i = 0; i < tankPathFollowers.size(); ++i) {
        if (!(tankPathFollowers[i] == ref)) continue;
        tankPathFollowers.erase(tankPathFollowers.begin() + static_cast<long>(i));
        tankDistances.erase(tankDistances.begin() + static_cast<long>(i));
        tankControllers.erase(tankControllers.begin() + static_cast<long>(i));
        // Called after the erasure, so if this tank was the fighter, IndexOf no longer finds it
        // and the release passes to the leading tank among those left.
        EndFight(tank);
        return;
    }
}

void RoadController::AddSoldierUnit(SoldierUnit& unit) {
    soldierUnits.push_back(&unit);
    soldierDistances.push_back(0.0f);
}

void RoadController::RemoveSoldierUnit(SoldierUnit& unit) {
    Ref<SoldierUnit> ref = &unit;
    for (size_t i = 0; i < soldierUnits.size(); ++i) {
        if (!(soldierUnits[i] == ref)) continue;
        soldierUnits.erase(soldierUnits.begin() + static_cast<long>(i));
        soldierDistances.erase(soldierDistances.begin() + static_cast<long>(i));
        return;
    }
}

int RoadController::LeadingTankIndex() const {
    int lead = -1;
    for (size_t i = 0; i < tankDistances.size(); ++i)
        if (lead < 0 || tankDistances[i] > tankDistances[static_cast<size_t>(lead)]) lead = static_cast<int>(i);
    return lead;
}

int RoadController::IndexOf(const Ref<PathFollower>& follower) const {
    // An unset reference counts as not found, which sends ReleaseTankThatFought to the leading
    // tank when no fighter is recorded.
    if (!follower) return -1;
    for (size_t i = 0; i < tankPathFollowers.size(); ++i)
        if (tankPathFollowers[i] == follower) return static_cast<int>(i);
    return -1;
}

TankController* RoadController::ControllerAt(size_t i) {
    // The component look-up runs only when the stored reference yields nothing; a failed look-up
    // stores nothing, so the next call tries again.
    if (TankController* tc = tankControllers[i].Get()) return tc;
    TankController* tc = ControllerOf(tankPathFollowers[i]);
    if (tc) tankControllers[i] = tc;
    return tc;
}

void RoadController::ReleaseTankThatFought() {
    // The tank that fought, while it is on the road; once it has gone, the next in line.
    int tank = IndexOf(fightingTank);
    if (tank < 0) tank = LeadingTankIndex();
    if (tank >= 0) {
        const Ref<PathFollower>& follower = tankPathFollowers[static_cast<size_t>(tank)];
        if (TankController* tc = ControllerOf(follower)) tc->MoveEnabled(true);
        // DisableFight ignores its argument; with no unit left there is none to pass.
        Ref<SoldierUnit> first = soldierUnits.empty() ? Ref<SoldierUnit>{} : soldierUnits[0];
        if (TankFightController* fight = FightOf(follower)) fight->DisableFight(first);
    }
    // The spacing rule lets the others go by itself; the first in the list only the fight held.
    if (TankController* tc = ControllerOf(heldByFight)) tc->MoveEnabled(true);
    fightingTank = {};
    heldByFight = {};
}

void RoadController::EndFight(Transform& tank) {
    (void)tank;
    EndFightWithoutTank();
}

void RoadController::EndFightWithoutTank() {
    isFighting = false;
    if (!soldierUnits.empty()) {
        if (SoldierUnit* unit = soldierUnits[0].Get()) {
            unit->MoveEnabled(true);
            unit->DisableFigt();
        }
    }
    ReleaseTankThatFought();
}

void RoadController::DropGone() {
    if (scene().orderVersion() == keptAliveAt) return;
    const bool tankGone = isFighting && !fightingTank.Get();
    // Walks backwards so that an erasure shifts only entries already checked.
    for (size_t i = tankPathFollowers.size(); i-- > 0;) {
        if (tankPathFollowers[i].Get()) continue;
        tankPathFollowers.erase(tankPathFollowers.begin() + static_cast<long>(i));
        tankDistances.erase(tankDistances.begin() + static_cast<long>(i));
        tankControllers.erase(tankControllers.begin() + static_cast<long>(i));
    }
    // While a fight runs, its unit is the first.
    bool unitGone = false;
    for (size_t i = soldierUnits.size(); i-- > 0;) {
        if (soldierUnits[i].Get()) continue;
        unitGone = unitGone || (isFighting && i == 0);
        soldierUnits.erase(soldierUnits.begin() + static_cast<long>(i));
        soldierDistances.erase(soldierDistances.begin() + static_cast<long>(i));
    }
    // Tested before the lost tank: with the fighting unit erased, index 0 now holds the next unit,
    // which EndFightWithoutTank would wrongly order about. The release below also copes with a
    // missing tank.
    if (unitGone) {
        // As when a unit's last soldier dies, without the unit to remove.
        isFighting = false;
        ReleaseTankThatFought();
    } else if (tankGone) {
        EndFightWithoutTank();
    }
    // Nothing goes before the frame's end, so what is left is alive.
    keptAliveAt = scene().orderVersion();
}

// Reached from SoldierUnit's delayed callback after its last soldier has left. The unit is taken
// off the lists before it is destroyed, so the next unit becomes the first and can be fought.
void RoadController::EndFight(SoldierUnit& unit) {
    isFighting = false;
    ReleaseTankThatFought();
    RemoveSoldierUnit(unit);
    unit.gameObject().scene().Destroy(unit.gameObject());
}

void RoadController::Fail() {
    for (auto& u : soldierUnits)
        if (SoldierUnit* unit = u.Get()) unit->MoveEnabled(false);
    for (auto& f : tankPathFollowers)
        if (TankController* tc = ControllerOf(f)) tc->MoveEnabled(false);
    // The failure's hold stands after the fight: its end must not release the first tank.
    heldByFight = {};
}

void RoadController::CalculateTankOnRoad() {
    // Scales the follower's fraction of the path to road distance: a percent() of 0.25 on a road
    // of length 200 gives 50.
    for (size_t i = 0; i < tankPathFollowers.size(); ++i)
        if (PathFollower* f = tankPathFollowers[i].Get())
            tankDistances[i] = totalLenght * static_cast<float>(f->percent());
    // While a fight runs, its tank heads the queue: every other tank keeps the gap behind it, so
    // none drives through the standing unit, and the tank that fights stays held by its fight.
    const int fighter = isFighting ? IndexOf(fightingTank) : -1;
    // True for everyone when no fighter is on the road. With a spacing of 8 and the fighter at 30,
    // a tank at 25 is not clear (5 < 8), while one at 20 is (10 >= 8).
    auto clearOfFight = [&](size_t i) {
        return fighter < 0 || tankDistances[static_cast<size_t>(fighter)] - tankDistances[i] >= distanceBetweenTanks;
    };
    // The spacing rule never touches the first tank, so the fight remembers stopping it (a tank
    // already stopped, by a failure, is not the fight's to release).
    if (!tankPathFollowers.empty() && fighter != 0 && !clearOfFight(0)) {
        TankController* tc = ControllerAt(0);
        if (tc && tc->isMoveEnabled) {
            tc->MoveEnabled(false);
            heldByFight = tankPathFollowers[0];
        }
    }
    // Tanks are compared in list order, not by distance, so one that has overtaken its predecessor
    // gets a negative gap and, with a positive spacing, waits. At spacing 8, tanks at 40 and 30
    // leave a gap of 10 and the second drives; at 40 and 35 it stops.
    for (size_t i = 1; i < tankPathFollowers.size(); ++i) {
        if (static_cast<int>(i) == fighter) continue;
        float gap = tankDistances[i - 1] - tankDistances[i];
        if (TankController* tc = ControllerAt(i)) tc->MoveEnabled(gap >= distanceBetweenTanks && clearOfFight(i));
    }
}

// A unit whose soldiers have all left measures as the largest float, so it is never near enough to
// start a fight and the unit behind it sees a huge gap.
void RoadController::CalculateSoldiers() {
    for (size_t i = 0; i < soldierUnits.size(); ++i)
        if (SoldierUnit* unit = soldierUnits[i].Get()) soldierDistances[i] = unit->GetMinimumDistance();
}

void RoadController::CalculateSoldierOnRoad() {
    // Starts at 1: the first unit has nobody ahead, and its stop order during a fight must not be
    // undone here.
    for (size_t i = 1; i < soldierUnits.size(); ++i) {
        // Units walk from the path's end towards its start, so a later one normally has the larger
        // distance and the plain difference is negative. With a spacing of 10, units at 70 and 85
        // are 15 apart and the second walks; at 78 it stands.
        float gap = std::fabs(soldierDistances[i - 1] - soldierDistances[i]);
        if (SoldierUnit* unit = soldierUnits[i].Get()) unit->MoveEnabled(gap >= distanceBetweenSoldierUnit);
    }
}

void RoadController::CalculateFight() {
    if (tankDistances.empty() || soldierDistances.empty() || isFighting) return;
    int lead = LeadingTankIndex();
    float leadDistance = tankDistances[static_cast<size_t>(lead)];
    // Only the first unit can be engaged. With a threshold of 15, a leading tank at 48 and a unit
    // at 60 are 12 apart, so the fight starts; at exactly 15 it does not.
    if (!(std::fabs(leadDistance - soldierDistances[0]) < distanceBetweenSoldierUnitAndTank)) return;
    const Ref<PathFollower>& follower = tankPathFollowers[static_cast<size_t>(lead)];
    SoldierUnit* unit = soldierUnits[0].Get();
    PathFollower* f = follower.Get();
    // Both sides are resolved before any state changes, so a fight never begins with one of them
    // missing.
    if (!unit || !f) return;
    isFighting = true;
    // Recorded by reference, not index, because list positions shift when tanks are removed during
    // the fight.
    fightingTank = follower;
    if (TankController* tc = ControllerOf(follower)) tc->MoveEnabled(false);
    unit->MoveEnabled(false);
    if (TankFightController* fight = FightOf(follower)) fight->EnableFight(soldierUnits[0]);
    unit->EnableFight(f->transform());
}

}  // namespace yf
