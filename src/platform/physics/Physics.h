#pragma once

#include <cstdint>
#include <limits>

#include "platform/math/Vector3.h"
#include "platform/math/Ray.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Handle.h"

namespace yf {

class Collider;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    float distance = 0;
    Vector3 point;
    Vector3 normal;
    // The collider met.
    ComponentHandle collider;
    // The object of the collider's Rigidbody, or the collider's own object when it has none.
    ObjectHandle object;

    Collider* colliderComponent() const;
    GameObject* gameObject() const { return object.Get(); }
};

// Scene queries against the current engine's physics world, and the project-wide settings.
//
// Queries see colliders as they were at the last physics step (or SyncTransforms); colliders made
// since are seen as they are at the first query after they were made. A ray that starts inside a collider does not
// hit that collider, so a sensor inside its own tank does not see the tank.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << GameObject::kIgnoreRaycastLayer);

    // Whether queries with UseGlobal report triggers. Off, so sensor rays pass the road's and the
    // level end's trigger volumes.
    static inline bool queriesHitTriggers = false;
    // Read by every physics world at each step.
    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};

    // The nearest collider on the ray within maxDistance whose object's layer is in layerMask.
    // `direction` need not be unit length; a zero direction hits nothing.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    // Pushes every object's pose to the physics world now, for queries right after moving things.
    static void SyncTransforms();
};

}  // namespace yf
