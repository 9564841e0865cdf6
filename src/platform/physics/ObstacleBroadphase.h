#pragma once

// Private to the physics layer: Bullet's tree broadphase with the pair search of a moved fixed
// obstacle left out when it provably finds nothing.

#include <btBulletDynamicsCommon.h>

namespace yf {

// Gives the same pairs, in the same order, as btDbvtBroadphase in a world whose proxies are the
// bridge's fixed obstacles (static group, body mask) and the rigid bodies of `bodies`. When a
// moved leaf leaves its grown bounds, Bullet walks both of its trees for the leaves it meets and
// offers each pair to the pair cache. A fixed obstacle's pair with another obstacle is refused by
// the groups, so the walk of an obstacle that meets no body's leaf adds nothing. It also counts
// the pairs offered, which sizes the cleanup's pass at the next step; once that count reaches the
// number of pairs, the pass takes them all, and every later offer in the step raises both alike,
// so a count cut short gives the same pass.
class ObstacleBroadphase : public btDbvtBroadphase {
public:
    // The rigid bodies in the world, read at every move of an obstacle.
    void SetBodies(const btAlignedObjectArray<btRigidBody*>* bodies) { bodies_ = bodies; }

    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

private:
    bool MeetsNothing(const btBroadphaseProxy& proxy, const btVector3& aabbMin, const btVector3& aabbMax);

    const btAlignedObjectArray<btRigidBody*>* bodies_ = nullptr;
};

}  // namespace yf
