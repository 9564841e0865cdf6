/*
 * Gathers what is asked of a body between physics steps. Forces and torques add up until the next
 * step, while instant changes go straight into the velocities and raise velocityChanged_; a torque
 * impulse waits too. Either way Given marks the body, and also its world once world_ is set.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::Given() {
    pending_ = true;
    if (world_) world_->bodiesGiven_ = true;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    Given();
    // The floor keeps the divisor above zero for a zero or negative mass. At mass 2, an impulse of
    // 10 adds 5 to the velocity.
    float m = std::max(mass, 1e-6f);
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            // Scaled up so that the step's division by mass cancels out: 3 at mass 2 is stored as
            // 6.
            force_ += force * m;
            break;
        case ForceMode::Impulse:
            velocity_ += force / m;
            velocityChanged_ = true;
            break;
        case ForceMode::VelocityChange:
            velocity_ += force;
            velocityChanged_ = true;
            break;
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (isKinematic) return;
    Given();
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            // Kept apart from torque_, since turning it into a torque would take the inertia.
            angularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            // Needs the inertia, which the world knows.
            torqueImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularVelocity_ += torque;
            velocityChanged_ = true;
            break;
    }
}

void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    velocityChanged_ = true;
    Given();
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    velocityChanged_ = true;
    Given();
}

void Rigidbody::Awake() { scene().physics().Add(*this); }

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::Reflect(Reflector& r) {
    r.Field("isKinematic", isKinematic);
    r.Field("mass", mass);
    r.Field("useGravity", useGravity);
}

}  // namespace yf
