#include "platform/physics/ObstacleBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace yf {

void ObstacleBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                 btDispatcher* dispatcher) {
    if (m_deferedcollide || !MeetsNothing(*proxy, aabbMin, aabbMax)) {
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    // Bullet's own switch for leaving a moved leaf's walk to the next collide, which is read
    // nowhere else in the move; set back before the step's collide reads it.
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = false;
}

// Whether the walk of this obstacle's new leaf would find no leaf of a body and leave the
// cleanup's pass as it is.
bool ObstacleBroadphase::MeetsNothing(const btBroadphaseProxy& proxy, const btVector3& aabbMin,
                                      const btVector3& aabbMax) {
    if (!bodies_ || proxy.m_collisionFilterGroup != btBroadphaseProxy::StaticFilter ||
        proxy.m_collisionFilterMask != btBroadphaseProxy::DefaultFilter)
        return false;
    if (m_newpairs < m_paircache->getNumOverlappingPairs()) return false;
    // Without prediction the new leaf is the bounds or the bounds grown by the margin; twice the
    // margin holds either. Bounds that are not ordered numbers are left to Bullet.
    if (m_prediction != 0) return false;
    if (!(aabbMin.x() <= aabbMax.x() && aabbMin.y() <= aabbMax.y() && aabbMin.z() <= aabbMax.z())) return false;
    const btScalar reach = 2 * gDbvtMargin;
    const btVector3 grow(reach, reach, reach);
    const btDbvtVolume leaf = btDbvtVolume::FromMM(aabbMin - grow, aabbMax + grow);
    for (int i = 0; i < bodies_->size(); ++i) {
        const auto* handle = static_cast<const btDbvtProxy*>((*bodies_)[i]->getBroadphaseHandle());
        if (handle && Intersect(handle->leaf->volume, leaf)) return false;
    }
    return true;
}

}  // namespace yf
