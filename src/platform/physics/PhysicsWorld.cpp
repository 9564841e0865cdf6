#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace yf {

namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform PoseOf(const ColliderGeometry& g) { return btTransform(ToBt(g.rotation), ToBt(g.center)); }

std::unique_ptr<btConvexShape> MakeShape(const ColliderGeometry& g) {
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

btDbvtVolume VolumeOf(const Aabb& b) { return btDbvtVolume::FromMM(ToBt(b.min), ToBt(b.max)); }

// Bullet sees static and kinematic colliders as fixed obstacles; only dynamic bodies move in it.
// Fixed obstacles never pair with each other.
constexpr int kFixedGroup = btBroadphaseProxy::StaticFilter;
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kFixedMask = kBodyGroup;
constexpr int kBodyMask = kBodyGroup | kFixedGroup;

// Leaves are fattened so that slowly moving colliders do not reinsert every frame.
constexpr float kLeafMargin = 0.05f;
constexpr float kAngularDamping = 0.05f;

}  // namespace

struct BodyProxy {
    uint64_t id = 0;
    Rigidbody* body = nullptr;  // null once removed
    GameObject* object = nullptr;
    bool dynamic = false;
    bool dirty = true;
    float mass = 1;
    bool useGravity = true;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    bool inWorld = false;
    // Centre of mass relative to the object's origin, in the object's rotated frame.
    Vector3 com;
    btVector3 inertia{1, 1, 1};
    // The pose last written to the object, to notice when the game moves it.
    Vector3 writtenPosition;
    Quaternion writtenRotation;
};

struct ColliderProxy {
    enum class Role { None, Fixed, Part };

    uint64_t id = 0;
    Collider* collider = nullptr;  // null once removed
    GameObject* object = nullptr;
    bool live = false;  // enabled and active: in the query tree
    bool trigger = false;
    BodyProxy* body = nullptr;
    Role role = Role::None;
    ColliderGeometry geom;
    Aabb bounds;
    btDbvtNode* leaf = nullptr;
    std::unique_ptr<btConvexShape> shape;
    std::unique_ptr<btCollisionObject> fixed;
    bool fixedInWorld = false;
};

struct Dynamics {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Dynamics() { world.setForceUpdateAllAabbs(false); }
};

struct PhysicsWorld::Impl {
    struct PairKey {
        uint64_t lo, hi;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Contact {
        PairKey key;
        ObjectHandle a, aBody, b, bBody;
    };
    struct StackEntry {
        const btDbvtNode* node;
        float t;
    };

    std::unique_ptr<Dynamics> dyn;
    btDbvt tree;
    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::unordered_map<const GameObject*, BodyProxy*> bodyByObject;
    uint64_t nextId = 1;
    // Registered since the last sync; read before the next query or step, so that settings filled
    // in right after AddComponent count.
    std::vector<ColliderProxy*> fresh;
    // Leaves inserted since the tree was last rebuilt; a level load inserts many at once, which
    // leaves the tree poor for rays until it is rebuilt.
    int inserted = 0;
    bool compactColliders = false;
    bool compactBodies = false;
    Vector3 gravity;
    std::vector<PairKey> overlapping;
    std::vector<Contact> current;
    std::vector<Contact> begun;
    std::vector<ColliderProxy*> candidates;
    mutable std::vector<StackEntry> stack;
    mutable std::vector<const btDbvtNode*> nodeStack;

    ~Impl() {
        for (auto& c : colliders) {
            RemoveFixed(*c);
            if (c->collider) {
                c->collider->world_ = nullptr;
                c->collider->proxy_ = nullptr;
            }
        }
        for (auto& b : bodies) {
            RemoveFromWorld(*b);
            if (b->body) {
                b->body->world_ = nullptr;
                b->body->proxy_ = nullptr;
            }
        }
        colliders.clear();
        bodies.clear();
        dyn.reset();
    }

    // The nearest registered body on the object or its ancestors, and whether the whole chain is
    // active.
    BodyProxy* FindBody(const GameObject& o, bool& active) const {
        BodyProxy* found = nullptr;
        active = true;
        for (const Transform* t = &o.transform(); t; t = t->parent()) {
            const GameObject& g = t->gameObject();
            if (!g.activeSelf()) active = false;
            if (!found && !bodyByObject.empty()) {
                auto it = bodyByObject.find(&g);
                if (it != bodyByObject.end()) found = it->second;
            }
        }
        return found;
    }

    void EnsureDynamics() {
        if (dyn) return;
        dyn = std::make_unique<Dynamics>();
        gravity = Physics::gravity;
        dyn->world.setGravity(ToBt(gravity));
    }

    void RemoveFixed(ColliderProxy& p) {
        if (p.fixedInWorld) dyn->world.removeCollisionObject(p.fixed.get());
        p.fixedInWorld = false;
    }

    void RemoveFromWorld(BodyProxy& b) {
        if (b.inWorld) dyn->world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }

    void UpdateLeaf(ColliderProxy& p, bool moved) {
        if (!p.live) {
            if (p.leaf) tree.remove(p.leaf);
            p.leaf = nullptr;
            return;
        }
        btDbvtVolume v = VolumeOf(p.bounds);
        if (!p.leaf) {
            v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
            p.leaf = tree.insert(v, &p);
            ++inserted;
        } else if (moved) {
            tree.update(p.leaf, v, kLeafMargin);
        }
    }

    // Reads the collider's switches, body, settings and pose, and updates the query tree, its
    // obstacle in Bullet and, through the dirty flag, the compound of the body it is part of.
    void Refresh(ColliderProxy& p) {
        using Role = ColliderProxy::Role;
        Collider& c = *p.collider;
        BodyProxy* oldBody = p.body;
        Role oldRole = p.role;
        bool active;
        p.body = FindBody(*p.object, active);
        p.live = active && c.enabled();
        p.trigger = c.isTrigger;
        bool moved = false;
        ColliderGeometry g;
        if (p.live) {
            g = MakeGeometry(c);
            p.live = InPhysicsRange(g);
        }
        if (p.live) {
            bool reshaped = !p.shape || !g.SameShape(p.geom);
            moved = reshaped || !g.SamePose(p.geom) || !p.leaf;
            p.geom = g;
            if (moved) p.bounds = BoundsOf(g);
            if (reshaped) {
                // A compound must never hold a shape that has gone.
                if (oldRole == Role::Part && oldBody) {
                    if (oldBody->compound && p.shape) oldBody->compound->removeChildShape(p.shape.get());
                    oldBody->dirty = true;
                }
                p.shape = MakeShape(g);
                if (p.fixed) {
                    p.fixed->setCollisionShape(p.shape.get());
                    if (p.fixedInWorld) dyn->world.updateSingleAabb(p.fixed.get());
                }
            }
        }
        UpdateLeaf(p, moved);

        Role role = Role::None;
        if (p.live && !p.trigger) role = p.body && p.body->dynamic ? Role::Part : Role::Fixed;
        if (role != oldRole || (role == Role::Part && p.body != oldBody)) {
            if (oldRole == Role::Part && oldBody) oldBody->dirty = true;
            if (role == Role::Part) p.body->dirty = true;
        }
        p.role = role;
        if (p.role == Role::Fixed && dyn) {
            if (!p.fixed) {
                p.fixed = std::make_unique<btCollisionObject>();
                p.fixed->setCollisionShape(p.shape.get());
                p.fixed->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                p.fixed->setUserPointer(&p);
            }
            if (!p.fixedInWorld) {
                p.fixed->setWorldTransform(PoseOf(p.geom));
                dyn->world.addCollisionObject(p.fixed.get(), kFixedGroup, kFixedMask);
                p.fixed->setActivationState(ISLAND_SLEEPING);
                p.fixedInWorld = true;
            } else if (moved) {
                p.fixed->setWorldTransform(PoseOf(p.geom));
                dyn->world.updateSingleAabb(p.fixed.get());
            }
        } else if (p.fixedInWorld) {
            RemoveFixed(p);
        }
    }

    void RebuildBody(BodyProxy& b) {
        b.dirty = false;
        if (!b.dynamic) {
            if (b.inWorld) RemoveFromWorld(b);
            return;
        }
        Vector3 pos, scale;
        Quaternion rot;
        WorldPose(b.object->transform(), pos, rot, scale);
        Quaternion inv = Quaternion::Inverse(rot);

        std::vector<ColliderProxy*> parts;
        for (auto& c : colliders)
            if (c->collider && c->role == ColliderProxy::Role::Part && c->body == &b) parts.push_back(c.get());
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

        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (ColliderProxy* c : parts) {
            Vector3 local = inv * (c->geom.center - pos) - com;
            compound->addChildShape(btTransform(ToBt(inv * c->geom.rotation), ToBt(local)), c->shape.get());
        }
        b.mass = std::max(b.body->mass, 1e-6f);
        b.useGravity = b.body->useGravity;
        if (!parts.empty()) {
            compound->calculateLocalInertia(b.mass, b.inertia);
            float floor = 1e-4f * b.mass;
            b.inertia.setMax(btVector3(floor, floor, floor));
        } else if (!b.rb) {
            b.inertia = btVector3(1, 1, 1) * (b.mass / 6.0f);
        }

        btTransform pose(ToBt(rot), ToBt(pos + rot * com));
        if (b.rb) {
            RemoveFromWorld(b);
            b.rb->setCollisionShape(compound.get());
            b.rb->setMassProps(b.mass, b.inertia);
            b.rb->updateInertiaTensor();
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, compound.get(), b.inertia);
            info.m_angularDamping = kAngularDamping;
            b.rb = std::make_unique<btRigidBody>(info);
            b.rb->setActivationState(DISABLE_DEACTIVATION);
            b.rb->setUserPointer(&b);
            b.rb->setLinearVelocity(ToBt(b.body->velocity_));
            b.rb->setAngularVelocity(ToBt(b.body->angularVelocity_));
        }
        b.compound = std::move(compound);
        b.rb->setWorldTransform(pose);
        b.rb->setInterpolationWorldTransform(pose);
        int flags = b.rb->getFlags();
        b.rb->setFlags(b.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
        if (!b.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
        dyn->world.addRigidBody(b.rb.get(), kBodyGroup, parts.empty() ? 0 : kBodyMask);
        b.inWorld = true;
        b.writtenPosition = pos;
        b.writtenRotation = rot;
    }

    void Compact() {
        if (compactColliders) {
            std::erase_if(colliders, [](const auto& c) { return c->collider == nullptr; });
            compactColliders = false;
        }
        if (compactBodies) {
            std::erase_if(bodies, [](const auto& b) { return b->body == nullptr; });
            compactBodies = false;
        }
    }

    void RefreshFresh() {
        for (ColliderProxy* p : fresh)
            if (p->collider) Refresh(*p);
        fresh.clear();
    }

    void Sync() {
        fresh.clear();
        Compact();
        bool anyDynamic = false;
        for (auto& b : bodies) {
            Rigidbody& rb = *b->body;
            bool dynamic = !rb.isKinematic && b->object->activeInHierarchy() &&
                           InPhysicsRange(b->object->transform().position());
            if (dynamic != b->dynamic) {
                b->dynamic = dynamic;
                b->dirty = true;
            }
            if (dynamic && (std::max(rb.mass, 1e-6f) != b->mass || rb.useGravity != b->useGravity)) b->dirty = true;
            anyDynamic = anyDynamic || dynamic;
        }
        if (anyDynamic) EnsureDynamics();
        for (auto& c : colliders) Refresh(*c);
        for (auto& b : bodies) {
            if (b->dirty) {
                RebuildBody(*b);
            } else if (b->dynamic) {
                // The game moved the object of a dynamic body: the body jumps there.
                Vector3 pos, scale;
                Quaternion rot;
                WorldPose(b->object->transform(), pos, rot, scale);
                if (pos != b->writtenPosition || rot != b->writtenRotation) {
                    btTransform pose(ToBt(rot), ToBt(pos + rot * b->com));
                    b->rb->setWorldTransform(pose);
                    b->rb->setInterpolationWorldTransform(pose);
                    b->writtenPosition = pos;
                    b->writtenRotation = rot;
                }
            }
        }
        if (inserted > 16 && inserted * 4 > tree.m_leaves) {
            tree.optimizeTopDown();
            inserted = 0;
        } else {
            tree.optimizeIncremental(1);
        }
    }

    void ApplyPending(BodyProxy& b, float dt) {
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
            rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(c.angularAcceleration_ * dt));
        }
        c.velocityChanged_ = false;
        c.force_ = c.torque_ = c.torqueImpulse_ = c.angularAcceleration_ = Vector3::zero();
    }

    void Simulate(float dt) {
        bool anyDynamic = false;
        for (auto& b : bodies) {
            ApplyPending(*b, dt);
            anyDynamic = anyDynamic || b->dynamic;
        }
        if (!anyDynamic || !(dt > 0)) return;
        if (Physics::gravity != gravity) {
            gravity = Physics::gravity;
            dyn->world.setGravity(ToBt(gravity));
        }
        dyn->world.stepSimulation(dt, 0, dt);
        for (auto& b : bodies) {
            if (!b->dynamic) continue;
            const btTransform& pose = b->rb->getWorldTransform();
            Quaternion rot = FromBt(pose.getRotation());
            Vector3 pos = FromBt(pose.getOrigin()) - rot * b->com;
            Transform& t = b->object->transform();
            t.SetPositionAndRotation(pos, rot);
            Vector3 scale;
            WorldPose(t, b->writtenPosition, b->writtenRotation, scale);
            b->body->velocity_ = FromBt(b->rb->getLinearVelocity());
            b->body->angularVelocity_ = FromBt(b->rb->getAngularVelocity());
        }
        // Colliders carried by dynamic bodies follow their objects.
        for (auto& c : colliders)
            if (c->live && c->body && c->body->dynamic) Refresh(*c);
    }

    bool Overlap(const ColliderProxy& a, const ColliderProxy& b) const {
        bool overlap;
        if (ExactOverlap(a.geom, b.geom, overlap)) return overlap;
        // A box and a capsule: GJK on the shapes' cores; each core plus its margin is the shape
        // (so box edges are rounded by Bullet's small margin).
        btGjkEpaSolver2::sResults r;
        btVector3 guess = ToBt(b.geom.center - a.geom.center);
        if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
        if (!btGjkEpaSolver2::Distance(a.shape.get(), PoseOf(a.geom), b.shape.get(), PoseOf(b.geom), guess, r))
            return true;
        return r.distance < a.shape->getMargin() + b.shape->getMargin();
    }

    void Query(const Aabb& box) {
        candidates.clear();
        if (!tree.m_root) return;
        btDbvtVolume v = VolumeOf(box);
        nodeStack.clear();
        nodeStack.push_back(tree.m_root);
        while (!nodeStack.empty()) {
            const btDbvtNode* n = nodeStack.back();
            nodeStack.pop_back();
            if (!Intersect(n->volume, v)) continue;
            if (n->isleaf()) {
                candidates.push_back(static_cast<ColliderProxy*>(n->data));
            } else {
                nodeStack.push_back(n->childs[0]);
                nodeStack.push_back(n->childs[1]);
            }
        }
    }

    void FindContacts() {
        current.clear();
        for (auto& tp : colliders) {
            ColliderProxy& t = *tp;
            if (!t.collider || !t.live || !t.trigger) continue;
            Query(t.bounds);
            for (ColliderProxy* c : candidates) {
                if (c == &t || !c->live) continue;
                if (c->trigger && c->id < t.id) continue;  // found from the other trigger
                if (!t.body && !c->body) continue;
                if (t.body && t.body == c->body) continue;
                if (!t.bounds.Overlaps(c->bounds) || !Overlap(t, *c)) continue;
                const ColliderProxy& lo = t.id < c->id ? t : *c;
                const ColliderProxy& hi = t.id < c->id ? *c : t;
                auto bodyObject = [](const ColliderProxy& p) {
                    return p.body && p.body->object != p.object ? p.body->object->handle() : ObjectHandle{};
                };
                current.push_back({{lo.id, hi.id}, lo.object->handle(), bodyObject(lo), hi.object->handle(), bodyObject(hi)});
            }
        }
        std::sort(current.begin(), current.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
        begun.clear();
        std::vector<PairKey> now;
        now.reserve(current.size());
        for (const Contact& c : current) {
            now.push_back(c.key);
            if (!std::binary_search(overlapping.begin(), overlapping.end(), c.key)) begun.push_back(c);
        }
        overlapping.swap(now);
    }

    static void Notify(ObjectHandle target, ObjectHandle other) {
        GameObject* t = target.Get();
        GameObject* o = other.Get();
        if (!t || !o || t->isDestroying() || o->isDestroying()) return;
        // Components added by a handler do not hear this contact.
        size_t count = t->components().size();
        for (size_t i = 0; i < count && i < t->components().size(); ++i) t->components()[i]->OnTriggerEnter(*o);
    }

    void Deliver() {
        std::vector<Contact> events;
        events.swap(begun);
        for (const Contact& e : events) {
            Notify(e.a, e.b);
            if (!e.aBody.IsEmpty()) Notify(e.aBody, e.b);
            Notify(e.b, e.a);
            if (!e.bBody.IsEmpty()) Notify(e.bBody, e.a);
        }
    }

    static bool Intersect(const btDbvtVolume& a, const btDbvtVolume& b) {
        const btVector3 &amin = a.Mins(), &amax = a.Maxs(), &bmin = b.Mins(), &bmax = b.Maxs();
        return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
               amin.z() <= bmax.z() && bmin.z() <= amax.z();
    }

    // Entry distance of a ray into a node's box, if it lies within [0, limit].
    static bool Slab(const btDbvtVolume& v, Vector3 o, Vector3 inv, float limit, float& enter) {
        const btVector3 &mn = v.Mins(), &mx = v.Maxs();
        float lo = 0, hi = limit;
        float a = (mn.x() - o.x) * inv.x, b = (mx.x() - o.x) * inv.x;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
        a = (mn.y() - o.y) * inv.y, b = (mx.y() - o.y) * inv.y;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
        a = (mn.z() - o.z) * inv.z, b = (mx.z() - o.z) * inv.z;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
        enter = lo;
        return lo <= hi;
    }

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers) const {
        Vector3 dir = direction.normalized();
        if (dir == Vector3::zero() || !(maxDistance >= 0) || !tree.m_root) return false;
        bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
        // A zero component becomes tiny, so a ray along a box face counts as touching it.
        auto inverse = [](float d) { return 1.0f / (std::fabs(d) < 1e-30f ? std::copysign(1e-30f, d) : d); };
        Vector3 inv{inverse(dir.x), inverse(dir.y), inverse(dir.z)};

        float best = maxDistance;
        const ColliderProxy* found = nullptr;
        Vector3 foundNormal;
        stack.clear();
        float enter;
        if (Slab(tree.m_root->volume, origin, inv, best, enter)) stack.push_back({tree.m_root, enter});
        while (!stack.empty()) {
            StackEntry e = stack.back();
            stack.pop_back();
            if (e.t > best) continue;
            const btDbvtNode* n = e.node;
            if (n->isleaf()) {
                const ColliderProxy& p = *static_cast<const ColliderProxy*>(n->data);
                const Collider& c = *p.collider;
                if ((c.isTrigger && !hitTriggers) || !c.enabled()) continue;
                if (!((layerMask >> (p.object->layer() & 31)) & 1u) || !p.object->activeInHierarchy()) continue;
                float t;
                Vector3 normal;
                if (!RayTest(p.geom, origin, dir, best, t, normal)) continue;
                if (found && t == best && p.id > found->id) continue;
                best = t;
                found = &p;
                foundNormal = normal;
                continue;
            }
            float t0, t1;
            bool h0 = Slab(n->childs[0]->volume, origin, inv, best, t0);
            bool h1 = Slab(n->childs[1]->volume, origin, inv, best, t1);
            // The nearer child goes on top, so it is searched first and can prune the other.
            if (h0 && h1) {
                if (t0 <= t1) {
                    stack.push_back({n->childs[1], t1});
                    stack.push_back({n->childs[0], t0});
                } else {
                    stack.push_back({n->childs[0], t0});
                    stack.push_back({n->childs[1], t1});
                }
            } else if (h0) {
                stack.push_back({n->childs[0], t0});
            } else if (h1) {
                stack.push_back({n->childs[1], t1});
            }
        }
        if (!found) return false;
        hit.distance = best;
        hit.point = origin + dir * best;
        hit.normal = foundNormal;
        hit.collider = found->collider->handle();
        Rigidbody* body = found->collider->attachedRigidbody();
        hit.object = body ? body->gameObject().handle() : found->object->handle();
        return true;
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    (void)engine_;
    impl_->Sync();
    impl_->Simulate(dt);
    impl_->FindContacts();
    impl_->Deliver();
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) const {
    impl_->RefreshFresh();
    return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

size_t PhysicsWorld::colliderCount() const {
    return std::count_if(impl_->colliders.begin(), impl_->colliders.end(), [](auto& c) { return c->collider != nullptr; });
}

size_t PhysicsWorld::bodyCount() const {
    return std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto& b) { return b->body != nullptr; });
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.proxy_) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->id = impl_->nextId++;
    proxy->collider = &collider;
    proxy->object = &collider.gameObject();
    collider.world_ = this;
    collider.proxy_ = proxy.get();
    ColliderProxy& p = *proxy;
    impl_->colliders.push_back(std::move(proxy));
    impl_->fresh.push_back(&p);
}

void PhysicsWorld::Remove(Collider& collider) {
    ColliderProxy* p = collider.proxy_;
    if (!p) return;
    if (p->leaf) impl_->tree.remove(p->leaf);
    p->leaf = nullptr;
    impl_->RemoveFixed(*p);
    if (p->role == ColliderProxy::Role::Part && p->body) {
        // The compound must not keep a shape that is about to go.
        if (p->body->compound) p->body->compound->removeChildShape(p->shape.get());
        p->body->dirty = true;
    }
    p->collider = nullptr;
    p->role = ColliderProxy::Role::None;
    p->live = false;
    impl_->compactColliders = true;
    collider.world_ = nullptr;
    collider.proxy_ = nullptr;
}

void PhysicsWorld::Add(Rigidbody& body) {
    if (body.proxy_) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->id = impl_->nextId++;
    proxy->body = &body;
    proxy->object = &body.gameObject();
    body.world_ = this;
    body.proxy_ = proxy.get();
    impl_->bodyByObject.try_emplace(proxy->object, proxy.get());
    impl_->bodies.push_back(std::move(proxy));
}

void PhysicsWorld::Remove(Rigidbody& body) {
    BodyProxy* b = body.proxy_;
    if (!b) return;
    impl_->RemoveFromWorld(*b);
    for (auto& c : impl_->colliders) {
        if (c->body != b) continue;
        c->body = nullptr;
        if (c->role == ColliderProxy::Role::Part) c->role = ColliderProxy::Role::None;
    }
    auto it = impl_->bodyByObject.find(b->object);
    if (it != impl_->bodyByObject.end() && it->second == b) {
        impl_->bodyByObject.erase(it);
        for (auto& other : impl_->bodies)
            if (other.get() != b && other->body && other->object == b->object) {
                impl_->bodyByObject.emplace(b->object, other.get());
                break;
            }
    }
    b->body = nullptr;
    b->rb.reset();
    b->compound.reset();
    impl_->compactBodies = true;
    body.world_ = nullptr;
    body.proxy_ = nullptr;
}

}  // namespace yf
