#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace yf {

class PhysicsWorld;
struct BodyProxy;

// How AddForce and AddTorque apply their vector.
enum class ForceMode {
    Force,           // newtons (newton metres), spread over the next step, divided by mass
    Acceleration,    // over the next step, ignoring mass
    Impulse,         // at once, divided by mass (for a torque: by the inertia, in the next step)
    VelocityChange,  // at once, ignoring mass
};

// Makes its object (and the colliders on it and on descendants without a body of their own) a
// body. A kinematic body follows its object, which the game moves; a dynamic one is simulated
// (gravity, collisions, forces) and writes its pose back to the object after every step. Forces
// on a kinematic body are ignored. A body may be added at run time, to an object that already has
// colliders.
class Rigidbody : public Component {
    YF_COMPONENT(Rigidbody)
public:
    ~Rigidbody() override;

    bool isKinematic = false;
    float mass = 1.0f;
    bool useGravity = true;

    void SetKinematic(bool kinematic) { isKinematic = kinematic; }
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    // World-space velocity (units per second) and angular velocity (radians per second), as of
    // the last step plus the instant changes made since.
    Vector3 velocity() const { return velocity_; }
    Vector3 angularVelocity() const { return angularVelocity_; }
    void SetVelocity(Vector3 v);
    void SetAngularVelocity(Vector3 w);

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    friend class ProxySync;
    friend class DynamicsBridge;

    Vector3 velocity_;
    Vector3 angularVelocity_;
    // Waiting for the next step, then cleared.
    Vector3 force_;
    Vector3 torque_;
    Vector3 angularAcceleration_;
    Vector3 torqueImpulse_;
    bool velocityChanged_ = false;
    // Set by every change above since the step last cleared them.
    bool pending_ = false;
    // Sets `pending_` and tells the world.
    void Given();
    PhysicsWorld* world_ = nullptr;
    BodyProxy* proxy_ = nullptr;
};

}  // namespace yf
