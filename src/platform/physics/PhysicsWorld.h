#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"

namespace yf {

class Engine;
class Collider;
class Rigidbody;

// The scene's physics world over Bullet. A fresh one is made for every scene load, so a run with
// a fixed frame duration repeats to the bit. Colliders and bodies register themselves when they
// wake and leave when they are destroyed.
//
// Step (frame phase 2):
//  1. every collider takes the pose and scale of its object, its settings and its switches; bodies
//     pick up colliders added, removed or re-parented; dynamic bodies moved by the game jump there;
//  2. Bullet steps the dynamic bodies by dt (static and kinematic colliders are fixed obstacles);
//  3. dynamic bodies write their pose and velocity back to their objects;
//  4. trigger contacts that began in this step are delivered, ordered by collider registration.
// A contact needs a trigger on one side and a body (kinematic or dynamic) on at least one side;
// colliders of the same body never touch. OnTriggerEnter goes to the components of each
// collider's object (and of its body's object, when that is another one), with the other
// collider's object; a side whose object is gone or being destroyed is skipped.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(float dt);
    // The first stage of Step alone (poses, settings and bodies), for queries right after moving things.
    void SyncTransforms();

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Physics::kInfinity,
                 uint32_t layerMask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    size_t colliderCount() const;
    size_t bodyCount() const;

    // Called by the components themselves.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    struct Impl;

private:
    Engine* engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace yf
