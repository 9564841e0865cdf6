/*
 * Mirrors the scene's colliders and bodies in a Bullet world and writes the simulated motion back.
 * A fixed collider becomes a static object, a dynamic body a compound of its parts whose origin is
 * their centre of mass. Ensure comes before anything is placed or rebuilt, and RebuildBody makes
 * the Bullet body that FollowObject and Simulate use. Simulate records the pose it wrote to each
 * object; FollowObject compares against that record to tell a move by the game from the
 * simulation's own.
 */
#include "platform/physics/DynamicsBridge.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/math/Mathf.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ObstacleBroadphase.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace yf {

namespace {

// Weighs each part when RebuildBody finds the centre of mass, as if all had one density. Half
// extents 1, 2, 3 give 48; a capsule is its cylinder plus one whole sphere for the two caps.
float VolumeOf(const ColliderGeometry& g) {
    switch (g.shape) {
        case Collider::Shape::Box:
            return 8 * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
        case Collider::Shape::Sphere:
            return 4.0f / 3.0f * Mathf::PI * g.radius * g.radius * g.radius;
        case Collider::Shape::Capsule:
            return Mathf::PI * g.radius * g.radius * (2 * g.halfSegment + 4.0f / 3.0f * g.radius);
    }
    return 0;
}

// Fixed obstacles never pair with each other.
constexpr int kFixedGroup = btBroadphaseProxy::StaticFilter;
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
// Bullet pairs two proxies only when each one's group is in the other's mask. ObstacleBroadphase
// recognises obstacles by exactly this group and mask, so changing either here turns its shortcut
// off.
constexpr int kFixedMask = kBodyGroup;
constexpr int kBodyMask = kBodyGroup | kFixedGroup;

constexpr float kAngularDamping = 0.05f;

}  // namespace

namespace {
// Bullet's pools start zeroed, 4096 manifolds and algorithms each (about 4 MB) by default, a cost
// every world made pays at once; a level's wrecks use a few dozen. Past the pool Bullet takes the
// heap, with the same objects in the same order.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}
}  // namespace

// Member order matters: the world is built on pointers to those above it and is destroyed before
// them.
struct DynamicsBridge::World {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    ObstacleBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    BulletWorld world{&dispatcher, &broadphase, &solver, &config};

    World() { broadphase.SetBodies(&world.bodies()); }
};

DynamicsBridge::DynamicsBridge() = default;
DynamicsBridge::~DynamicsBridge() = default;

// Bullet's capsule height leaves out the caps: radius 0.5 and half segment 1 give height 2, though
// the whole is 3 long.
std::unique_ptr<btConvexShape> DynamicsBridge::MakeShape(const ColliderGeometry& g) {
    switch (g.shape) {
        case Collider::Shape::Box:
            return std::make_unique<btBoxShape>(ToBt(g.halfExtents));
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(g.radius);
        case Collider::Shape::Capsule:
            if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(g.radius, 2 * g.halfSegment);
            if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, 2 * g.halfSegment);
            return std::make_unique<btCapsuleShape>(g.radius, 2 * g.halfSegment);
    }
    return nullptr;
}

// Only the first call's gravity is used here; Simulate picks up later changes.
void DynamicsBridge::Ensure(Vector3 gravity) {
    if (dyn_) return;
    dyn_ = std::make_unique<World>();
    gravity_ = gravity;
    dyn_->world.setGravity(ToBt(gravity_));
}

// The Bullet object keeps a bare pointer to the shape, so it must be pointed at the replacement
// before anything uses it again.
void DynamicsBridge::ReshapeFixed(ColliderProxy& p) {
    if (!p.fixed) return;
    p.fixed->setCollisionShape(p.shape.get());
    if (p.fixedInWorld) dyn_->world.updateSingleAabb(p.fixed.get());
}

// The object outlives RemoveFixed and is reused. Coming back into the world it takes the current
// pose whatever `moved` says.
void DynamicsBridge::PlaceFixed(ColliderProxy& p, bool moved) {
    if (!p.fixed) {
        p.fixed = std::make_unique<btCollisionObject>();
        p.fixed->setCollisionShape(p.shape.get());
        p.fixed->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        p.fixed->setUserPointer(&p);
    }
    if (!p.fixedInWorld) {
        p.fixed->setWorldTransform(PoseOf(p.geom));
        dyn_->world.addCollisionObject(p.fixed.get(), kFixedGroup, kFixedMask);
        p.fixed->setActivationState(ISLAND_SLEEPING);
        p.fixedInWorld = true;
    } else if (moved) {
        // Setting the transform leaves the broadphase bounds where they were, hence the update
        // after it.
        p.fixed->setWorldTransform(PoseOf(p.geom));
        dyn_->world.updateSingleAabb(p.fixed.get());
    }
}

void DynamicsBridge::RemoveFixed(ColliderProxy& p) {
    if (p.fixedInWorld) dyn_->world.removeCollisionObject(p.fixed.get());
    p.fixedInWorld = false;
}

void DynamicsBridge::RemoveBody(BodyProxy& b) {
    if (b.inWorld) dyn_->world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void DynamicsBridge::RebuildBody(BodyProxy& b, const std::vector<std::unique_ptr<ColliderProxy>>& colliders) {
    b.dirty = false;
    if (!b.dynamic) {
        if (b.inWorld) RemoveBody(b);
        return;
    }
    Vector3 pos, scale;
    Quaternion rot;
    WorldPose(b.object->transform(), pos, rot, scale);
    Quaternion inv = Quaternion::Inverse(rot);

    std::vector<ColliderProxy*> parts;
    for (auto& c : colliders)
        if (c->collider && c->role == ColliderProxy::Role::Part && c->body == &b) parts.push_back(c.get());
    // Volume-weighted mean in the object's frame: volumes 8 and 24 at x 0 and 4 put the centre at
    // x 3.
    Vector3 com;
    float volume = 0;
    for (ColliderProxy* c : parts) {
        float v = VolumeOf(c->geom);
        com += (inv * (c->geom.center - pos)) * v;
        volume += v;
    }
    if (volume > 0) {
        com = com / volume;
    } else if (!parts.empty()) {
        com = {};
        for (ColliderProxy* c : parts) com += inv * (c->geom.center - pos);
        com = com / static_cast<float>(parts.size());
    }
    b.com = com;

    // The compound points at the proxies' shapes without owning them, so a part whose shape is
    // replaced needs the body rebuilt.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    for (ColliderProxy* c : parts) {
        Vector3 local = inv * (c->geom.center - pos) - com;
        compound->addChildShape(btTransform(ToBt(inv * c->geom.rotation), ToBt(local)), c->shape.get());
    }
    // Bullet takes a mass of zero to mean a static body.
    b.mass = std::max(b.body->mass, 1e-6f);
    b.useGravity = b.body->useGravity;
    if (!parts.empty()) {
        compound->calculateLocalInertia(b.mass, b.inertia);
        // Bullet reads a zero inertia component as no turning about that axis. The floor keeps
        // thin parts turning: mass 1000 gives at least 0.1.
        float floor = 1e-4f * b.mass;
        b.inertia.setMax(btVector3(floor, floor, floor));
    } else if (!b.rb) {
        // A new body without parts gets a solid unit cube's inertia, mass 12 giving 2 per axis. An
        // existing body that lost its parts keeps its last inertia.
        b.inertia = btVector3(1, 1, 1) * (b.mass / 6.0f);
    }

    btTransform pose(ToBt(rot), ToBt(pos + rot * com));
    if (b.rb) {
        RemoveBody(b);
        b.rb->setCollisionShape(compound.get());
        b.rb->setMassProps(b.mass, b.inertia);
        b.rb->updateInertiaTensor();
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, compound.get(), b.inertia);
        info.m_angularDamping = kAngularDamping;
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setActivationState(DISABLE_DEACTIVATION);
        b.rb->setUserPointer(&b);
        // Only a new body takes the component's velocities; a rebuilt one keeps those Bullet
        // holds.
        b.rb->setLinearVelocity(ToBt(b.body->velocity_));
        b.rb->setAngularVelocity(ToBt(b.body->angularVelocity_));
    }
    // The old compound is freed here, after the body has been pointed at the new one.
    b.compound = std::move(compound);
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    int flags = b.rb->getFlags();
    // Must precede addRigidBody, which gives the body the world's gravity unless this flag is set.
    b.rb->setFlags(b.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    if (!b.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
    // With mask 0 a body without parts still moves but meets nothing.
    dyn_->world.addRigidBody(b.rb.get(), kBodyGroup, parts.empty() ? 0 : kBodyMask);
    b.inWorld = true;
    b.writtenPosition = pos;
    b.writtenRotation = rot;
}

// Moves the pose only; velocity carries on.
void DynamicsBridge::FollowObject(BodyProxy& b) {
    Vector3 pos, scale;
    Quaternion rot;
    WorldPose(b.object->transform(), pos, rot, scale);
    if (pos != b.writtenPosition || rot != b.writtenRotation) {
        btTransform pose(ToBt(rot), ToBt(pos + rot * b.com));
        b.rb->setWorldTransform(pose);
        b.rb->setInterpolationWorldTransform(pose);
        b.writtenPosition = pos;
        b.writtenRotation = rot;
    }
}

void DynamicsBridge::ApplyPending(BodyProxy& b, float dt) {
    Rigidbody& c = *b.body;
    if (b.dynamic && b.rb) {
        btRigidBody& rb = *b.rb;
        if (c.velocityChanged_) {
            rb.setLinearVelocity(ToBt(c.velocity_));
            rb.setAngularVelocity(ToBt(c.angularVelocity_));
        }
        rb.applyCentralForce(ToBt(c.force_));
        rb.applyTorque(ToBt(c.torque_));
        rb.applyTorqueImpulse(ToBt(c.torqueImpulse_));
        // Acceleration ignores inertia, so it goes straight into velocity: 2 over a dt of 0.02
        // adds 0.04.
        rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(c.angularAcceleration_ * dt));
    }
    // Cleared for bodies that are not simulated too, so nothing given to them waits until they
    // turn dynamic.
    c.velocityChanged_ = false;
    c.pending_ = false;
    c.force_ = c.torque_ = c.torqueImpulse_ = c.angularAcceleration_ = Vector3::zero();
}

bool DynamicsBridge::Simulate(const std::vector<std::unique_ptr<BodyProxy>>& bodies,
                              const std::vector<BodyProxy*>& dynamic, bool given, float dt, Vector3 gravity) {
    // A body that is not simulated and was given nothing holds what clearing would write. Each
    // body's waiting changes go to its own Bullet body alone, so the order does not matter.
    if (given) {
        for (auto& b : bodies)
            if (b->dynamic || b->body->pending_) ApplyPending(*b, dt);
    } else {
        for (BodyProxy* b : dynamic) ApplyPending(*b, dt);
    }
    // Written so that a NaN dt also returns.
    if (dynamic.empty() || !(dt > 0)) return false;
    if (gravity != gravity_) {
        gravity_ = gravity;
        dyn_->world.setGravity(ToBt(gravity_));
    }
    // With no substeps allowed Bullet takes one step of exactly dt, carrying no time over.
    dyn_->world.stepSimulation(dt, 0, dt);
    for (BodyProxy* b : dynamic) {
        const btTransform& pose = b->rb->getWorldTransform();
        Quaternion rot = FromBt(pose.getRotation());
        // Undoes the centre of mass offset: unrotated, with com y 1, a Bullet origin at y 5 puts
        // the object at 4.
        Vector3 pos = FromBt(pose.getOrigin()) - rot * b->com;
        Transform& t = b->object->transform();
        t.SetPositionAndRotation(pos, rot);
        Vector3 scale;
        // Read back rather than copied, since going through the parent's transform can round;
        // FollowObject compares exactly.
        WorldPose(t, b->writtenPosition, b->writtenRotation, scale);
        b->body->velocity_ = FromBt(b->rb->getLinearVelocity());
        b->body->angularVelocity_ = FromBt(b->rb->getAngularVelocity());
    }
    return true;
}

}  // namespace yf
