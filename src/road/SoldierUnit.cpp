#include "road/SoldierUnit.h"

#include <algorithm>
#include <limits>

#include "platform/math/Random.h"
#include "platform/scene/Scene.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/tween/Tween.h"
#include "road/RoadController.h"
#include "road/Soldier.h"

namespace yf {

namespace {
constexpr float kMinDamageFactor = 0.75f;
constexpr float kMaxDamageFactor = 1.0f;
constexpr float kEndFightDelay = 1.0f;
}  // namespace

void SoldierUnit::Reflect(Reflector& r) {
    r.Field("soldiers", soldiers, true);
    livingOrder_ = 0;
    r.Field("unitSpawnTransforms", unitSpawnTransforms, true);
    orders = Orders::UNKNOWN;  // the list may be another one now
}

void SoldierUnit::Start() {
    for (const Ref<Soldier>& s : soldiers)
        if (Soldier* soldier = s.Get()) soldier->AnswerTo(*this);
    // Slot i places soldier i: world x moves it along the path, world z across it.
    for (size_t i = 0; i < unitSpawnTransforms.size() && i < soldiers.size(); ++i) {
        Soldier* soldier = soldiers[i].Get();
        GameObject* slot = unitSpawnTransforms[i].Get();
        if (!soldier || !slot) continue;
        soldier->SetOffset(slot->transform().position() - soldier->transform().position());
        soldier->MoveEnabled(true);
    }
    RoadController::WithInstance([this](RoadController& rc) { rc.AddSoldierUnit(*this); });
}

const std::vector<Soldier*>& SoldierUnit::LivingSoldiers() const {
    const uint64_t order = scene().orderVersion();
    if (livingOrder_ != order) {
        living_.clear();
        for (const Ref<Soldier>& s : soldiers)
            if (Soldier* soldier = s.Get()) living_.push_back(soldier);
        livingOrder_ = order;
    }
    return living_;
}

float SoldierUnit::GetMinimumDistance() const {
    // The road controller asks for every unit in every frame.
    float minimum = std::numeric_limits<float>::max();
    for (const Soldier* soldier : LivingSoldiers())
        if (soldier->currentDistance < minimum) minimum = soldier->currentDistance;
    return minimum;
}

void SoldierUnit::MoveEnabled(bool isEnabled) {
    const Orders order = isEnabled ? Orders::MOVING : Orders::STANDING;
    if (orders == order) return;
    // A soldier changed here tells this unit too, which is forgotten once the pass is over.
    bool allAnswerHere = true;
    for (const Ref<Soldier>& s : soldiers) {
        if (Soldier* soldier = s.Get()) {
            soldier->MoveEnabled(isEnabled);
            allAnswerHere = allAnswerHere && soldier->answersTo(*this);
        }
    }
    orders = allAnswerHere ? order : Orders::UNKNOWN;
}

Vector3 SoldierUnit::GetMiddleOfUnit() const {
    Vector3 sum;
    int count = 0;
    for (const Ref<Soldier>& s : soldiers) {
        if (Soldier* soldier = s.Get()) {
            sum += soldier->transform().position();
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : Vector3::zero();
}

void SoldierUnit::TakeDamage(float damage) {
    // A soldier killed by this bullet leaves `soldiers` at once; the copy keeps the pass whole.
    const std::vector<Ref<Soldier>> hit = soldiers;
    for (const Ref<Soldier>& s : hit) {
        Soldier* soldier = s.Get();
        if (!soldier) continue;
        const float factor = scene().random().Range(kMinDamageFactor, kMaxDamageFactor);
        soldier->TakeDamage(factor * damage);
    }
}

void SoldierUnit::RemoveSoldier(Soldier& soldier) {
    const Ref<Soldier> ref = &soldier;
    auto it = std::find(soldiers.begin(), soldiers.end(), ref);
    // Only the soldier that empties the unit starts its end, and only once.
    if (it == soldiers.end()) return;
    soldiers.erase(it);
    livingOrder_ = 0;
    if (!soldiers.empty()) return;

    // The fight stays on for a second so the last soldier's fall is seen before the tank drives on.
    const Ref<SoldierUnit> self = this;
    tween::NewSequence(scene().tweens()).AppendInterval(kEndFightDelay).OnComplete([self] {
        SoldierUnit* unit = self.Get();
        if (!unit) return;
        RoadController::WithInstance([unit](RoadController& rc) { rc.EndFight(*unit); });
    });
}

void SoldierUnit::EnableFight(Transform& tank) {
    isFighting = true;
    for (const Ref<Soldier>& s : soldiers)
        if (Soldier* soldier = s.Get()) soldier->EnableFight(tank);
}

void SoldierUnit::DisableFigt() {
    isFighting = false;
    for (const Ref<Soldier>& s : soldiers)
        if (Soldier* soldier = s.Get()) soldier->DisableFight();
}

}  // namespace yf
