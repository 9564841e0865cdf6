#pragma once

#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace yf {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

// Base of the collision shapes. A collider takes its object's world pose and lossy scale; it
// belongs to the nearest Rigidbody on its object or its ancestors, or is static without one.
// Settings are plain fields: the physics world reads them (and the object's pose) before every
// step, so changes take effect in the next frame's physics phase.
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    // Triggers make no collisions; they report contacts that begin (OnTriggerEnter).
    bool isTrigger = false;
    // Shape centre in the object's local space.
    Vector3 center;

    Shape shape() const { return shape_; }

    // A switched-off collider makes no contacts and is not hit by queries. This is the
    // component's `enabled` flag.
    bool enabled() const { return Component::enabled; }
    void SetEnabled(bool on) { Component::enabled = on; }

    // The point of the collider nearest to `worldPoint`; the point itself when it lies inside.
    // Uses the object's pose as it is now.
    Vector3 ClosestPoint(Vector3 worldPoint) const;
    // The Rigidbody this collider moves with: on its object or the nearest ancestor, or null.
    Rigidbody* attachedRigidbody() const;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

protected:
    explicit Collider(Shape shape) : shape_(shape) {}

private:
    friend class ProxySync;
    const Shape shape_;
    PhysicsWorld* world_ = nullptr;
    ColliderProxy* proxy_ = nullptr;
    // attachedRigidbody's last answer and the scene's lineage version it was found at (0: none yet).
    mutable Rigidbody* attached_ = nullptr;
    mutable uint64_t attachedAt_ = 0;
};

}  // namespace yf
