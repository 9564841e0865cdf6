#pragma once

#include <cstdint>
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
    // A soldier of the unit was told to walk or stand by someone else.
    void ForgetOrders() { orders = Orders::UNKNOWN; }

private:
    // The soldiers of the list whose objects live, in its order. Kept while the list and the
    // scene's order stay: an object that goes moves the order, and a handle never comes back to
    // life or to another component, so the list's handles resolve as they did.
    const std::vector<Soldier*>& LivingSoldiers() const;

    std::vector<Ref<Soldier>> soldiers;
    mutable std::vector<Soldier*> living_;
    mutable uint64_t livingOrder_ = 0;  // the order version `living_` was made at; 0 for none
    std::vector<ObjectHandle> unitSpawnTransforms;
    bool isFighting = false;
    // What the last order left every soldier of the list doing, while each of them answers to this
    // unit (it tells the unit of a change made by anyone else): an order they already follow
    // reaches none of them, and the road controller repeats its orders every frame.
    enum class Orders : uint8_t { UNKNOWN, MOVING, STANDING };
    Orders orders = Orders::UNKNOWN;
};

}  // namespace yf
