#pragma once

// Private to the physics layer: Bullet's dynamics world with the two walks of every collision
// object that a world of many fixed obstacles and few bodies pays in each step cut to the bodies.

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace yf {

// Gives the same results, in the same order, as btDiscreteDynamicsWorld on a world whose only
// non-static objects are its rigid bodies and whose static objects sleep from the moment they are
// added (the bridge's fixed obstacles): Bullet wakes no static object by itself, so the active
// objects are among the bodies.
class BulletWorld : public btDiscreteDynamicsWorld {
public:
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);

    // The bounds of the active objects, in the order of the world's object array.
    void updateAabbs() override;
    // Every rigid body in the world, kinematic ones included.
    const btAlignedObjectArray<btRigidBody*>& bodies() const { return m_nonStaticRigidBodies; }

protected:
    // Kinematic rigid bodies are non-static, so all of them are in the body list.
    void saveKinematicState(btScalar timeStep) override;
    // Without continuous collision on any body, Bullet's own pass predicts every body's motion only
    // to compare it with a threshold of zero: what is left is taking out the predictive contacts
    // and setting the hit fractions.
    void createPredictiveContacts(btScalar timeStep) override;

private:
    std::vector<btRigidBody*> active_;
};

}  // namespace yf
