/*
 * Three stages of a Bullet step (bounds, kinematic state, predictive contacts) loop over the rigid
 * body list instead of the whole object array. Activation and motion settings are read afresh in
 * each call. The scratch list is refilled on every bounds update and keeps only its storage
 * between steps.
 */
#include "platform/physics/BulletWorld.h"

#include <algorithm>

namespace yf {

BulletWorld::BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    setForceUpdateAllAabbs(false);
}

void BulletWorld::updateAabbs() {
    active_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->isActive()) active_.push_back(m_nonStaticRigidBodies[i]);
    // Each update may find new pairs in the broadphase, so their order is Bullet's own.
    std::sort(active_.begin(), active_.end(), [](const btRigidBody* a, const btRigidBody* b) {
        // Body list order can differ from array order: indices 7, 2, 5 are updated as 2, 5, 7.
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    for (btRigidBody* b : active_) updateSingleAabb(b);
}

void BulletWorld::saveKinematicState(btScalar timeStep) {
    // Each body saves its own state alone, so the order does not matter.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void BulletWorld::createPredictiveContacts(btScalar timeStep) {
    // One nonzero threshold is enough: 0, 0, 0.25 sends all bodies through Bullet's pass.
    bool continuous = false;
    if (getDispatchInfo().m_useContinuous)
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            continuous = continuous || m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
    if (continuous) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    releasePredictiveContacts();
    // A fraction of 1 means the full motion, replacing any shorter one left from before.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
}

}  // namespace yf
