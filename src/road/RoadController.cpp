#include "road/RoadController.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "road/SoldierUnit.h"
#include "tank/TankController.h"
#include "tank/TankFightController.h"

namespace yf {

namespace {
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
    enableCalculate = false;
    if (GameManager* gm = GameManager::Instance()) {
        Ref<RoadController> self = this;
        gm->OnGameFail.Add([self] {
            if (RoadController* rc = self.Get()) rc->Fail();
        });
    }
}

void RoadController::Update() {
    if (!enableCalculate) return;
    DropGone();
    CalculateTankOnRoad();
    CalculateSoldiers();
    CalculateSoldierOnRoad();
    CalculateFight();
}

void RoadController::SetRoadController(Ref<Path> path) {
    spline = path;
    Path* p = spline.Get();
    totalLenght = p ? p->length() : 0.0f;
    isFighting = false;
    tankPathFollowers.clear();
    tankDistances.clear();
    soldierUnits.clear();
    soldierDistances.clear();
}

void RoadController::AddRoadTank(Transform& tank) {
    PathFollower* follower = tank.gameObject().GetComponent<PathFollower>();
    if (!follower) return;
    tankPathFollowers.push_back(follower);
    tankDistances.push_back(0.0f);
}

void RoadController::RemoveRoadTank(Transform& tank) {
    PathFollower* follower = tank.gameObject().GetComponent<PathFollower>();
    if (!follower) return;
    Ref<PathFollower> ref = follower;
    for (size_t i = 0; i < tankPathFollowers.size(); ++i) {
        if (!(tankPathFollowers[i] == ref)) continue;
        tankPathFollowers.erase(tankPathFollowers.begin() + static_cast<long>(i));
        tankDistances.erase(tankDistances.begin() + static_cast<long>(i));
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

void RoadController::ReleaseLeadingTank() {
    int lead = LeadingTankIndex();
    if (lead < 0) return;
    const Ref<PathFollower>& follower = tankPathFollowers[static_cast<size_t>(lead)];
    if (TankController* tc = ControllerOf(follower)) tc->MoveEnabled(true);
    // DisableFight ignores its argument; with no unit left there is none to pass.
    Ref<SoldierUnit> first = soldierUnits.empty() ? Ref<SoldierUnit>{} : soldierUnits[0];
    if (TankFightController* fight = FightOf(follower)) fight->DisableFight(first);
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
    ReleaseLeadingTank();
}

void RoadController::DropGone() {
    // While a fight runs, its tank is the leader and its unit the first.
    const int fightingTank = isFighting ? LeadingTankIndex() : -1;
    bool tankGone = false;
    for (size_t i = tankPathFollowers.size(); i-- > 0;) {
        if (tankPathFollowers[i].Get()) continue;
        tankGone = tankGone || static_cast<int>(i) == fightingTank;
        tankPathFollowers.erase(tankPathFollowers.begin() + static_cast<long>(i));
        tankDistances.erase(tankDistances.begin() + static_cast<long>(i));
    }
    bool unitGone = false;
    for (size_t i = soldierUnits.size(); i-- > 0;) {
        if (soldierUnits[i].Get()) continue;
        unitGone = unitGone || (isFighting && i == 0);
        soldierUnits.erase(soldierUnits.begin() + static_cast<long>(i));
        soldierDistances.erase(soldierDistances.begin() + static_cast<long>(i));
    }
    if (unitGone) {
        // As when a unit's last soldier dies, without the unit to remove.
        isFighting = false;
        ReleaseLeadingTank();
    } else if (tankGone) {
        EndFightWithoutTank();
    }
}

void RoadController::EndFight(SoldierUnit& unit) {
    isFighting = false;
    ReleaseLeadingTank();
    RemoveSoldierUnit(unit);
    unit.gameObject().scene().Destroy(unit.gameObject());
}

void RoadController::Fail() {
    for (auto& u : soldierUnits)
        if (SoldierUnit* unit = u.Get()) unit->MoveEnabled(false);
    for (auto& f : tankPathFollowers)
        if (TankController* tc = ControllerOf(f)) tc->MoveEnabled(false);
}

void RoadController::CalculateTankOnRoad() {
    for (size_t i = 0; i < tankPathFollowers.size(); ++i)
        if (PathFollower* f = tankPathFollowers[i].Get())
            tankDistances[i] = totalLenght * static_cast<float>(f->percent());
    for (size_t i = 1; i < tankPathFollowers.size(); ++i) {
        float gap = tankDistances[i - 1] - tankDistances[i];
        if (TankController* tc = ControllerOf(tankPathFollowers[i])) tc->MoveEnabled(gap >= distanceBetweenTanks);
    }
}

void RoadController::CalculateSoldiers() {
    for (size_t i = 0; i < soldierUnits.size(); ++i)
        if (SoldierUnit* unit = soldierUnits[i].Get()) soldierDistances[i] = unit->GetMinimumDistance();
}

void RoadController::CalculateSoldierOnRoad() {
    for (size_t i = 1; i < soldierUnits.size(); ++i) {
        float gap = std::fabs(soldierDistances[i - 1] - soldierDistances[i]);
        if (SoldierUnit* unit = soldierUnits[i].Get()) unit->MoveEnabled(gap >= distanceBetweenSoldierUnit);
    }
}

void RoadController::CalculateFight() {
    if (tankDistances.empty() || soldierDistances.empty() || isFighting) return;
    int lead = LeadingTankIndex();
    float leadDistance = tankDistances[static_cast<size_t>(lead)];
    if (!(std::fabs(leadDistance - soldierDistances[0]) < distanceBetweenSoldierUnitAndTank)) return;
    const Ref<PathFollower>& follower = tankPathFollowers[static_cast<size_t>(lead)];
    SoldierUnit* unit = soldierUnits[0].Get();
    PathFollower* f = follower.Get();
    if (!unit || !f) return;
    isFighting = true;
    if (TankController* tc = ControllerOf(follower)) tc->MoveEnabled(false);
    unit->MoveEnabled(false);
    if (TankFightController* fight = FightOf(follower)) fight->EnableFight(soldierUnits[0]);
    unit->EnableFight(f->transform());
}

}  // namespace yf
