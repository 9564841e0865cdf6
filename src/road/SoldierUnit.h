#pragma once

#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

class Soldier;
class Transform;

// A group of soldiers that walks the road and fights as one. Its own object never moves: each
// soldier is placed by its own path follower.
class SoldierUnit : public Component {
    YF_COMPONENT(SoldierUnit)
public:
    void Reflect(Reflector& r) override;
    void Start() override;

    // The smallest distance of its soldiers; the largest float for a unit without soldiers.
    float GetMinimumDistance() const;
    void MoveEnabled(bool isEnabled);
    // Mean world position of the soldiers; zero without soldiers.
    Vector3 GetMiddleOfUnit() const;
    void TakeDamage(float damage);
    void RemoveSoldier(Soldier& soldier);
    void EnableFight(Transform& tank);
    void DisableFigt();

    const std::vector<Ref<Soldier>>& soldierList() const { return soldiers; }
    bool fighting() const { return isFighting; }

private:
    std::vector<Ref<Soldier>> soldiers;
    std::vector<ObjectHandle> unitSpawnTransforms;
    bool isFighting = false;
};

}  // namespace yf
