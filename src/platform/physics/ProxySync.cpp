#include "platform/physics/ProxySync.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicsBridge.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/physics/QueryTree.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

BodyProxy::BodyProxy() = default;
BodyProxy::~BodyProxy() = default;
ColliderProxy::ColliderProxy() = default;
ColliderProxy::~ColliderProxy() = default;

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float));
// In place: a copy would be stored to the stack first only to be read back for the compare.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }
// Every field a ray test reads.
bool SameBits(const ColliderGeometry& a, const ColliderGeometry& b) {
    return a.shape == b.shape && SameBits(a.center, b.center) && SameBits(a.rotation, b.rotation) &&
           SameBits(a.axes[0], b.axes[0]) && SameBits(a.axes[1], b.axes[1]) && SameBits(a.axes[2], b.axes[2]) &&
           SameBits(a.halfExtents, b.halfExtents) && SameBits(a.radius, b.radius) &&
           SameBits(a.halfSegment, b.halfSegment) && a.axis == b.axis;
}

ColliderSettings SettingsOf(const Collider& c) {
    ColliderSettings s;
    s.center = c.center;
    switch (c.shape()) {
        case Collider::Shape::Box:
            s.size = static_cast<const BoxCollider&>(c).size;
            break;
        case Collider::Shape::Sphere:
            s.radius = static_cast<const SphereCollider&>(c).radius;
            break;
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            s.radius = cap.radius;
            s.height = cap.height;
            s.direction = cap.direction;
            break;
        }
    }
    return s;
}

}  // namespace

inline bool ColliderSettings::Same(const Collider& c) const {
    if (!SameBits(center, c.center)) return false;
    switch (c.shape()) {
        case Collider::Shape::Box:
            return SameBits(size, static_cast<const BoxCollider&>(c).size);
        case Collider::Shape::Sphere:
            return SameBits(radius, static_cast<const SphereCollider&>(c).radius);
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            return SameBits(radius, cap.radius) && SameBits(height, cap.height) && direction == cap.direction;
        }
    }
    return false;
}

ProxySync::ProxySync(PhysicsWorld& world, QueryTree& tree, DynamicsBridge& bridge)
    : world_(&world), tree_(&tree), bridge_(&bridge) {}

ProxySync::~ProxySync() {
    for (auto& c : colliders_) {
        bridge_->RemoveFixed(*c);
        if (c->collider) {
            c->collider->world_ = nullptr;
            c->collider->proxy_ = nullptr;
        }
    }
    for (auto& b : bodies_) {
        bridge_->RemoveBody(*b);
        if (b->body) {
            b->body->world_ = nullptr;
            b->body->proxy_ = nullptr;
        }
    }
    colliders_.clear();
    bodies_.clear();
}

size_t ProxySync::colliderCount() const {
    return std::count_if(colliders_.begin(), colliders_.end(), [](auto& c) { return c->collider != nullptr; });
}

size_t ProxySync::bodyCount() const {
    return std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return b->body != nullptr; });
}

size_t ProxySync::simulatedBodyCount() const {
    return std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return b->body && b->inWorld; });
}

// The nearest registered body on the object or its ancestors, and whether the whole chain is
// active.
BodyProxy* ProxySync::FindBody(const GameObject& o, bool& active) const {
    active = o.activeInHierarchy();
    if (bodyByObject_.empty()) return nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

inline void ProxySync::MarkDirty(BodyProxy& b) {
    b.dirty = true;
    anyDirty_ = true;
}

// The body hangs on the parent chain and on the registered bodies alone. The chain is the one of
// the look-up while the object's pose version stays (a new parent moves it) or while the scene's
// lineage does (it moves with every change of a parent), whichever is the cheaper proof: a moving
// collider keeps the lineage, a standing one the pose version.
bool ProxySync::BodyHolds(const ColliderProxy& p, uint32_t poseVersion) const {
    return p.bodyFound && p.bodyEpoch == bodyEpoch_ &&
           (p.bodyPoseVersion == poseVersion || p.bodyLineage == p.object->scene().lineageVersion());
}

// Reads the collider's switches, body, settings and pose, and updates the query tree, its
// obstacle in Bullet and, through the dirty flag, the compound of the body it is part of.
// A live collider whose pose version, body list, switches and settings are what they were at the
// last refresh: its geometry, leaf and body stay, and only its role (its body may have turned
// dynamic or back) and its obstacle are read again. The pose need not be read: it was read last
// time, so any change since would have moved the version.
[[gnu::always_inline]] inline bool ProxySync::RefreshStanding(ColliderProxy& p) {
    using Role = ColliderProxy::Role;
    const Collider& c = *p.collider;
    const GameObject& o = *p.object;
    // While `settled`, the body was looked up at the pose version the geometry was made at, so
    // that with the geometry's version the body's holds too, unless the body list changed.
    if (!p.settled || p.geomPoseVersion != o.transform().poseVersion() || p.bodyEpoch != bodyEpoch_ ||
        p.trigger != c.isTrigger || !c.enabled() || !o.activeInHierarchy(o.scene().activations()) ||
        !p.geomSettings.Same(c))
        return false;
    // Its role and obstacle hang on its trigger switch and body, just proven the same, and on the
    // body's being dynamic and the bridge's being active, which move the sync's dynamics count:
    // while that stays, what follows would find them as the last refresh left them.
    if (p.dynamicsEpoch == dynamicsEpoch_) return true;
    p.dynamicsEpoch = dynamicsEpoch_;
    Role role = p.trigger ? Role::None : (p.body && p.body->dynamic ? Role::Part : Role::Fixed);
    if (role != p.role) {
        if (p.role == Role::Part && p.body) MarkDirty(*p.body);
        if (role == Role::Part) MarkDirty(*p.body);
    }
    p.role = role;
    if (p.role == Role::Fixed && bridge_->active()) {
        if (!p.fixedInWorld) bridge_->PlaceFixed(p, false);
    } else if (p.fixedInWorld) {
        bridge_->RemoveFixed(p);
    }
    return true;
}

void ProxySync::Refresh(ColliderProxy& p) {
    if (!RefreshStanding(p)) RefreshChanged(p);
}

void ProxySync::RefreshChanged(ColliderProxy& p) {
    using Role = ColliderProxy::Role;
    Collider& c = *p.collider;
    BodyProxy* oldBody = p.body;
    Role oldRole = p.role;
    // Reading the pose refreshes the object's cached world values, so that its pose version moves
    // with the next change of the object or of an ancestor.
    const Transform& t = p.object->transform();
    Vector3 position = t.position();
    Quaternion rotation = t.rotation();
    Vector3 scale = t.lossyScale();
    const uint32_t poseVersion = t.poseVersion();
    bool active;
    if (BodyHolds(p, poseVersion)) {
        active = p.object->activeInHierarchy(p.object->scene().activations());
    } else {
        p.body = FindBody(*p.object, active);
        p.bodyFound = true;
        p.bodyEpoch = bodyEpoch_;
    }
    p.bodyPoseVersion = poseVersion;
    p.bodyLineage = p.object->scene().lineageVersion();
    p.live = active && c.enabled();
    p.trigger = c.isTrigger;
    bool moved = false;
    bool reshaped = false;
    // Equal but not the same bits (a zero's sign): the leaf stays, but rays test the new bits.
    bool rebits = false;
    if (p.live) {
        // Unchanged pose and settings: the geometry kept is what making it again would give.
        // Moved without turning or scaling (a tank driving straight): making it again would give
        // the kept axes and dimensions, which hang on the rotation, the scale and the settings
        // alone, and a new centre, so only the centre is made, in place.
        const bool samePose = p.geomPoseVersion == poseVersion;
        // The shape's dimensions hang on the scale and the settings alone.
        const bool sameShape = p.geomMade && (samePose || SameBits(scale, p.geomScale)) && p.geomSettings.Same(c);
        if (sameShape && (samePose || SameBits(rotation, p.geom.rotation))) {
            const Vector3 center = samePose ? p.geom.center : CentreOf(c, position, rotation, scale);
            // The kept geometry passed the range check in full when it was made, so only the centre
            // can fail it, and it is equal to itself in shape and turn (nothing in it is NaN).
            p.live = InPhysicsRange(center);
            if (p.live) {
                reshaped = !p.shape;
                moved = reshaped || !(center == p.geom.center) || !p.leaf;
                rebits = !moved && !SameBits(center, p.geom.center);
                p.geom.center = center;
            }
        } else if (sameShape) {
            // Turned (a soldier following its path): the centre and the axes the shape reads are
            // made again as MakeGeometry makes them, the dimensions kept, which passed the range
            // check in full.
            const Vector3 center = CentreOf(c, position, rotation, scale);
            p.live = InPhysicsRange(center) && std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w);
            if (p.live) {
                ColliderGeometry& g = p.geom;
                reshaped = !p.shape;
                moved = reshaped || !(center == g.center) || !(rotation == g.rotation) || !p.leaf;
                // The axes read hang on the rotation's bits alone.
                rebits = !moved && !(SameBits(center, g.center) && SameBits(rotation, g.rotation));
                // A sphere's bounds hang on no axis, a capsule's on its own axis alone.
                if (g.shape == Collider::Shape::Box) {
                    AxesOf(rotation, g.axes);
                    p.extentKept = false;
                } else if (g.shape == Collider::Shape::Capsule) {
                    const Vector3 axis = AxisOf(rotation, g.axis);
                    if (!SameBits(axis, g.axes[g.axis])) p.extentKept = false;
                    g.axes[g.axis] = axis;
                }
                g.center = center;
                g.rotation = rotation;
            }
        } else {
            const ColliderGeometry g = MakeGeometry(c, position, rotation, scale);
            p.live = InPhysicsRange(g);
            if (p.live) {
                reshaped = !p.shape || !g.SameShape(p.geom);
                moved = reshaped || !g.SamePose(p.geom) || !p.leaf;
                rebits = !moved && !SameBits(g, p.geom);
                p.geom = g;
                p.geomSettings = SettingsOf(c);
                p.geomScale = scale;
                p.extentKept = false;
            }
        }
    }
    Vector3 travel;
    if (p.live) {
        p.geomMade = true;
        p.geomPoseVersion = poseVersion;
        if (moved) {
            if (!p.extentKept) {
                p.extent = ExtentOf(p.geom);
                p.extentKept = true;
            }
            // BoundsOf(geom), its half size kept.
            const Aabb bounds{p.geom.center - p.extent, p.geom.center + p.extent};
            travel = bounds.min - p.bounds.min;
            p.bounds = bounds;
        }
        if (reshaped) {
            // A compound must never hold a shape that has gone.
            if (oldRole == Role::Part && oldBody) {
                if (oldBody->compound && p.shape) oldBody->compound->removeChildShape(p.shape.get());
                MarkDirty(*oldBody);
            }
            p.shape = DynamicsBridge::MakeShape(p.geom);
            bridge_->ReshapeFixed(p);
        }
    }
    if (moved || rebits) ++p.geomVersion;
    if (!(moved && p.live && p.leaf && tree_->NoteHeld(*p.leaf, p.bounds))) tree_->Update(p, moved, travel);
    if (rebits) tree_->Reshaped(p);

    Role role = Role::None;
    if (p.live && !p.trigger) role = p.body && p.body->dynamic ? Role::Part : Role::Fixed;
    if (role != oldRole || (role == Role::Part && p.body != oldBody)) {
        if (oldRole == Role::Part && oldBody) MarkDirty(*oldBody);
        if (role == Role::Part) MarkDirty(*p.body);
    }
    p.role = role;
    p.dynamicsEpoch = dynamicsEpoch_;
    if (p.role == Role::Fixed && bridge_->active()) {
        bridge_->PlaceFixed(p, moved);
    } else if (p.fixedInWorld) {
        bridge_->RemoveFixed(p);
    }
    p.settled = p.live && p.leaf && p.shape && p.geomMade && p.bodyFound && p.bodyPoseVersion == p.geomPoseVersion;
}

void ProxySync::Compact() {
    if (compactColliders_) {
        std::erase_if(colliders_, [](const auto& c) { return c->collider == nullptr; });
        compactColliders_ = false;
    }
    if (compactBodies_) {
        std::erase_if(bodies_, [](const auto& b) { return b->body == nullptr; });
        compactBodies_ = false;
    }
}

void ProxySync::RefreshFreshNow() {
    for (ColliderProxy* p : fresh_)
        if (p->collider) Refresh(*p);
    fresh_.clear();
}

void ProxySync::RefreshCarried() {
    for (ColliderProxy* c : carried_)
        if (c->live && c->body && c->body->dynamic) Refresh(*c);
}

void ProxySync::Sync(Vector3 gravity) {
    fresh_.clear();
    Compact();
    dynamic_.clear();
    for (auto& b : bodies_) {
        Rigidbody& rb = *b->body;
        bool dynamic = !rb.isKinematic && b->object->activeInHierarchy(b->object->scene().activations()) &&
                       InPhysicsRange(b->object->transform().position());
        if (dynamic != b->dynamic) {
            b->dynamic = dynamic;
            MarkDirty(*b);
            ++dynamicsEpoch_;
        }
        if (dynamic) {
            if (std::max(rb.mass, 1e-6f) != b->mass || rb.useGravity != b->useGravity) MarkDirty(*b);
            dynamic_.push_back(b.get());
        }
    }
    if (!dynamic_.empty()) {
        if (!bridge_->active()) ++dynamicsEpoch_;
        bridge_->Ensure(gravity);
    }
    // The standing check inline: most colliders stand, and the full refresh's call costs more
    // than the check.
    // The colliders carried by dynamic bodies, in order, for RefreshCarried: nothing between the
    // two changes which they are but their own refreshes.
    carried_.clear();
    if (dynamic_.empty()) {
        for (auto& c : colliders_)
            if (!RefreshStanding(*c)) RefreshChanged(*c);
    } else {
        for (auto& c : colliders_) {
            if (!RefreshStanding(*c)) RefreshChanged(*c);
            if (c->live && c->body && c->body->dynamic) carried_.push_back(c.get());
        }
    }
    if (anyDirty_ || !dynamic_.empty()) {
        for (auto& b : bodies_) {
            if (b->dirty) {
                bridge_->RebuildBody(*b, colliders_);
            } else if (b->dynamic) {
                // The game moved the object of a dynamic body: the body jumps there.
                bridge_->FollowObject(*b);
            }
        }
        anyDirty_ = false;
    }
    tree_->Optimize();
}

void ProxySync::Add(Collider& collider) {
    if (collider.proxy_) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->id = nextId_++;
    proxy->collider = &collider;
    proxy->object = &collider.gameObject();
    collider.world_ = world_;
    collider.proxy_ = proxy.get();
    ColliderProxy& p = *proxy;
    colliders_.push_back(std::move(proxy));
    fresh_.push_back(&p);
}

void ProxySync::Remove(Collider& collider) {
    ColliderProxy* p = collider.proxy_;
    if (!p) return;
    tree_->Remove(*p);
    bridge_->RemoveFixed(*p);
    if (p->role == ColliderProxy::Role::Part && p->body) {
        // The compound must not keep a shape that is about to go.
        if (p->body->compound) p->body->compound->removeChildShape(p->shape.get());
        MarkDirty(*p->body);
    }
    p->collider = nullptr;
    p->role = ColliderProxy::Role::None;
    p->live = false;
    p->settled = false;
    compactColliders_ = true;
    collider.world_ = nullptr;
    collider.proxy_ = nullptr;
}

void ProxySync::Add(Rigidbody& body) {
    if (body.proxy_) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->id = nextId_++;
    proxy->body = &body;
    proxy->object = &body.gameObject();
    body.world_ = world_;
    body.proxy_ = proxy.get();
    bodyByObject_.try_emplace(proxy->object, proxy.get());
    ++bodyEpoch_;
    anyDirty_ = true;  // a new body is made at the next sync
    bodies_.push_back(std::move(proxy));
}

void ProxySync::Remove(Rigidbody& body) {
    BodyProxy* b = body.proxy_;
    if (!b) return;
    bridge_->RemoveBody(*b);
    for (auto& c : colliders_) {
        if (c->body != b) continue;
        c->body = nullptr;
        if (c->role == ColliderProxy::Role::Part) c->role = ColliderProxy::Role::None;
    }
    auto it = bodyByObject_.find(b->object);
    if (it != bodyByObject_.end() && it->second == b) {
        bodyByObject_.erase(it);
        for (auto& other : bodies_)
            if (other.get() != b && other->body && other->object == b->object) {
                bodyByObject_.emplace(b->object, other.get());
                break;
            }
    }
    ++bodyEpoch_;
    b->body = nullptr;
    b->rb.reset();
    b->compound.reset();
    compactBodies_ = true;
    body.world_ = nullptr;
    body.proxy_ = nullptr;
}

}  // namespace yf
